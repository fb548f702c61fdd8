/*
 * Builds the text of the administrator's requests. Each Req_ function brings its values to the
 * expected width with the small helpers and passes them to request(), which adds the common start,
 * the code and the separators. Some widths and fields depend on the server build, so the build
 * passed in must be that of the server addressed. The result carries no datagram header;
 * WrapPacket puts one around such text.
 */
#include "common/wire/requests.h"

namespace qv::wire {

QString sid5(const QString& id)
{
    // Keeps the last five characters: "7" becomes "00007", an empty id "00000", and "123456" is
    // cut to "23456".
    return (QStringLiteral("00000") + id).right(5);
}

QString padRight(const QString& text, int width)
{
    // The final true also cuts longer text, so the result has exactly width characters.
    return text.leftJustified(width, QLatin1Char(' '), true);
}

QString sidLeft5(const QString& id)
{
    // Pads on the right and keeps the first characters, unlike sid5: "7" becomes "7" and four
    // spaces, "123456" becomes "12345".
    return padRight(id, 5);
}

int fileNameWidth(int serverBuild)
{
    // Build 138 still gets 50 characters, 139 the first 55.
    return serverBuild >= 139 ? 55 : 50;
}

QString fileName(const QString& name, int serverBuild)
{
    return padRight(name, fileNameWidth(serverBuild));
}

QString fileName55(const QString& name)
{
    return padRight(name, 55);
}

QString ip15(const QString& address)
{
    return padRight(address.trimmed(), 15);
}

QString port5(quint16 port)
{
    // Five digits hold the whole quint16 range; port 80 becomes "00080".
    return QStringLiteral("%1").arg(port, 5, 10, QLatin1Char('0'));
}

QString hex8(quint32 value)
{
    // arg() writes hex digits in lower case, hence toUpper: 0xABC becomes "00000ABC".
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QString request(const QString& code, const QStringList& fields, const QString& tail)
{
    QString text = QStringLiteral("A8~") + code + QLatin1Char('~');
    // Each field is closed by its own ~, even an empty one, while the tail gets none. Code 08 with
    // the field "00007" gives "A8~08~00007~".
    for (const QString& f : fields)
        text += f + QLatin1Char('~');
    return text + tail;
}

QString Req_TerminateSession(const QString& sessionId)
{
    return request(QStringLiteral("02"), {sid5(sessionId)});
}

QString Req_DeviceCommand(const QString& command, const QString& sessionId)
{
    return request(QStringLiteral("03"), {command, sid5(sessionId)});
}

QString Req_AdminMessage(const QString& sessionId, const QString& message)
{
    // The message travels as the tail, so no ~ follows it.
    return request(QStringLiteral("04"), {sid5(sessionId)}, message.trimmed());
}

QString Req_SessionExists(const QString& sessionId)
{
    // This request takes the id padded with spaces, not with leading zeros as most others do.
    return request(QStringLiteral("05"), {sidLeft5(sessionId)});
}

QString Req_ServerStats()
{
    return request(QStringLiteral("06"));
}

QString Req_StopServer(qint64 upTimeMs, int serverBuild)
{
    // The width is a minimum: 5000 ms goes to build 145 as "0000005000" and to 146 with one more
    // zero.
    const int digits = serverBuild < 146 ? 10 : 11;
    return request(QStringLiteral("07"),
                   {QStringLiteral("%1").arg(upTimeMs, digits, 10, QLatin1Char('0'))});
}

QString Req_NextSession(const QString& lastSessionId)
{
    return request(QStringLiteral("08"), {sid5(lastSessionId)});
}

QString Req_Monitor(const QString& sessionId, const QString& address, const QString& port)
{
    // The port is sent as the caller wrote it, without the zero padding of port5, and the address
    // is not trimmed first.
    return request(QStringLiteral("09"), {sid5(sessionId), padRight(address, 15), port});
}

QString Req_SessionRecord(const QString& sessionId)
{
    // The id goes out unpadded, as given.
    return request(QStringLiteral("0A"), {sessionId});
}

QString Req_FileTransfer(QChar op, const QString& name, int serverBuild, const QString& localIp,
                         quint16 localPort, quint32 packageCrc)
{
    QStringList fields{QString(op), fileName(name, serverBuild), ip15(localIp), port5(localPort)};
    // Only operation Z carries a fifth field, the package CRC.
    if (op == QLatin1Char('Z'))
        fields << hex8(packageCrc);
    return request(QStringLiteral("0B"), fields);
}

QString Req_ProductManifest(const QString& sub, const QString& localIp, quint16 localPort, quint32 crc,
                            const QString& name)
{
    // Trimmed before it is measured, so that the length field matches the name actually sent: "
    // abc " goes out as "003~abc~".
    const QString n = name.trimmed();
    // Shares code 11 with Req_ReliableTransfer; the zeros fill the place where that request has
    // its session id.
    return request(QStringLiteral("11"), {QStringLiteral("00000"), sub, ip15(localIp), port5(localPort), hex8(crc),
                                          QStringLiteral("%1").arg(n.size(), 3, 10, QLatin1Char('0')), n});
}

QString Req_DeviceFileFetch(const QString& sessionId, const QString& name8, const QString& ext3,
                            const QString& localIp, quint16 localPort)
{
    // Name and extension are separate fields of 8 and 3 characters, without a dot between them.
    return request(QStringLiteral("0C"), {sid5(sessionId), QStringLiteral("DG"), padRight(name8, 8),
                                          padRight(ext3, 3), ip15(localIp), port5(localPort)});
}

QString Req_TakeControl(const QString& sessionId, const QString& mac)
{
    return request(QStringLiteral("0D"), {sid5(sessionId), mac});
}

QString Req_LegacyPassword(const QString& scrambled)
{
    return request(QStringLiteral("0E"), {scrambled});
}

QString Req_RunOnDevice(const QString& sessionId, bool pressAnyKey, bool clearScreen,
                        const QString& command)
{
    // Cut before the length is taken, so the length field describes the shortened command.
    const QString cmd = command.left(400);
    // Two digits cannot express 100 or more, so such commands send "00"; one of 7 characters sends
    // "07".
    const QString len = cmd.size() >= 100 ? QStringLiteral("00")
                                          : QStringLiteral("%1").arg(cmd.size(), 2, 10, QLatin1Char('0'));
    return request(QStringLiteral("0F"),
                   {sid5(sessionId), pressAnyKey ? QStringLiteral("1") : QStringLiteral("0"),
                    clearScreen ? QStringLiteral("1") : QStringLiteral("0"), len, cmd});
}

QString Req_ShareSession(const QString& sessionId, const QString& mac)
{
    return request(QStringLiteral("10"), {sid5(sessionId), mac});
}

QString Req_ReliableTransfer(const QString& sessionId, const QString& op, const QString& localIp,
                             quint16 localPort, quint32 crc, const QString& name, int serverBuild)
{
    QStringList fields{sid5(sessionId), op, ip15(localIp), port5(localPort)};
    const bool deviceOp = op == QLatin1String("DG") || op == QLatin1String("DP");
    // For DG and DP the CRC field appears only from build 133 on; below that, the length and name
    // follow the port directly. Other operations include it for every build.
    if (!deviceOp || serverBuild >= 133)
        fields << hex8(crc);
    // The remainder keeps the field at three digits: a name of 1005 characters sends "005", though
    // the name itself goes out whole.
    fields << QStringLiteral("%1").arg(name.size() % 1000, 3, 10, QLatin1Char('0')) << name;
    return request(QStringLiteral("11"), fields);
}

QString Req_ListGroups(QChar kind, quint16 localPort)
{
    return request(QStringLiteral("12"), {QString(kind), port5(localPort)});
}

QString Req_ListSubnets(QChar kind, const QString& group, quint16 localPort)
{
    return request(QStringLiteral("13"), {QString(kind), padRight(group, 50), port5(localPort)});
}

QString Req_GroupSessions(QChar selection, const QString& nameOrUser, const QString& subnet,
                          quint16 localPort)
{
    // Name and subnet are padded even when empty, so the fields keep their widths of 50 and 15.
    return request(QStringLiteral("14"), {QString(selection), padRight(nameOrUser, 50),
                                          padRight(subnet, 15), port5(localPort)});
}

QString Req_ServerDateTime()
{
    return request(QStringLiteral("15"));
}

QString Req_MoveSession(const QString& targetId, const QString& sourceId)
{
    // The target id comes before the source id; swapping them would reverse the move.
    return request(QStringLiteral("16"), {QStringLiteral("I"), sid5(targetId), sid5(sourceId),
                                          QStringLiteral("00000"), QStringLiteral("00000")});
}

QString Req_LogOn(const QString& scrambledUser, const QString& scrambledPassword)
{
    return request(QStringLiteral("18"), {QStringLiteral("A"), scrambledUser, scrambledPassword});
}

QString Req_UserAdmin(QChar op, const QStringList& fields)
{
    // The operation letter goes first, then the caller's fields in their order, neither padded nor
    // cut.
    return request(QStringLiteral("19"), QStringList{QString(op)} + fields);
}

QString Req_UserVariables(const QString& sessionId)
{
    return request(QStringLiteral("1A"), {sessionId});
}

QString Req_SendKeys(const QString& sessionId, const QString& mnemonic)
{
    // The keys are sent as the tail, unchanged and without a closing ~.
    return request(QStringLiteral("1B"), {sid5(sessionId)}, mnemonic);
}

QString Req_UsageTracking(const QString& body)
{
    return request(QStringLiteral("1C"), {}, body);
}

QString Req_HeapStats()
{
    return request(QStringLiteral("1D"));
}

QString Req_FileCrc(const QString& name)
{
    // Uses 55 characters whatever the build, unlike fileName.
    return request(QStringLiteral("1E"), {fileName55(name)});
}

QString Req_TestMail()
{
    return request(QStringLiteral("1F"));
}

QString Req_ReloadSettings()
{
    return request(QStringLiteral("20"));
}

QString Req_AgentStats()
{
    return request(QStringLiteral("21"));
}

} // namespace qv::wire
