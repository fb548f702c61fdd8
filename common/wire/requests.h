#pragma once
// Request texts of the wire protocol: "A8~" + two-digit command code + "~" + the command's
// fields, each closed by "~" unless the command ends with a free text. The field helpers fix the
// widths the server reads at fixed positions.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qv::wire {

// --- field helpers ------------------------------------------------------------------------------
// Last five characters of "00000" + id ("7" -> "00007").
QString sid5(const QString& id);
// Left-aligned, blank-filled and cut to 5 characters (command 05 only).
QString sidLeft5(const QString& id);
// Left-aligned, blank-filled and cut to width.
QString padRight(const QString& text, int width);
// A server file name: 50 characters for servers up to build 138, 55 from build 139.
int fileNameWidth(int serverBuild);
QString fileName(const QString& name, int serverBuild);
// The name field of the CRC request, always 55 characters.
QString fileName55(const QString& name);
// Local address of the transfer socket: trimmed, left-aligned, blank-filled to 15.
QString ip15(const QString& address);
// Port as decimal digits, zero-filled to 5.
QString port5(quint16 port);
// CRC-32 as 8 upper-case hexadecimal digits.
QString hex8(quint32 value);

// "A8~" + code + "~" + each field followed by "~" + tail (a closing free text, no "~").
QString request(const QString& code, const QStringList& fields = {}, const QString& tail = {});

// --- the command table --------------------------------------------------------------------------
QString Req_TerminateSession(const QString& sessionId);                          // 02
QString Req_DeviceCommand(const QString& command, const QString& sessionId);     // 03
QString Req_AdminMessage(const QString& sessionId, const QString& message);      // 04
QString Req_SessionExists(const QString& sessionId);                             // 05
QString Req_ServerStats();                                                       // 06
QString Req_StopServer(qint64 upTimeMs, int serverBuild);                        // 07
QString Req_NextSession(const QString& lastSessionId);                           // 08
QString Req_Monitor(const QString& sessionId, const QString& address, const QString& port); // 09
QString Req_SessionRecord(const QString& sessionId);                             // 0A
// 0B: op is G, P, D, S, R or Z; the CRC field is sent only for Z.
QString Req_FileTransfer(QChar op, const QString& name, int serverBuild,
                         const QString& localIp, quint16 localPort, quint32 packageCrc = 0);
// 11 (product manifest) for the server itself: sub is "MG" (download) or "MP" (upload); the CRC
// field is hex8 (zeros for a download); the name follows its 3-digit length.
QString Req_ProductManifest(const QString& sub, const QString& localIp, quint16 localPort, quint32 crc,
                            const QString& name);
QString Req_DeviceFileFetch(const QString& sessionId, const QString& name8, const QString& ext3,
                            const QString& localIp, quint16 localPort);          // 0C
QString Req_TakeControl(const QString& sessionId, const QString& mac);           // 0D
QString Req_LegacyPassword(const QString& scrambled);                            // 0E
QString Req_RunOnDevice(const QString& sessionId, bool pressAnyKey, bool clearScreen,
                        const QString& command);                                 // 0F
QString Req_ShareSession(const QString& sessionId, const QString& mac);          // 10
// 11: op DG, DP, MG or MP; servers below build 133 get no CRC field for DG and DP.
QString Req_ReliableTransfer(const QString& sessionId, const QString& op, const QString& localIp,
                             quint16 localPort, quint32 crc, const QString& name, int serverBuild);
QString Req_ListGroups(QChar kind, quint16 localPort);                           // 12
QString Req_ListSubnets(QChar kind, const QString& group, quint16 localPort);    // 13
// 14: subnet is sent blank-filled to 15 as the caller gives it (with its closing ".").
QString Req_GroupSessions(QChar selection, const QString& nameOrUser, const QString& subnet,
                          quint16 localPort);
QString Req_ServerDateTime();                                                    // 15
QString Req_MoveSession(const QString& targetId, const QString& sourceId);       // 16
QString Req_LogOn(const QString& scrambledUser, const QString& scrambledPassword); // 18
QString Req_UserAdmin(QChar op, const QStringList& fields);                      // 19
QString Req_UserVariables(const QString& sessionId);                             // 1A
QString Req_SendKeys(const QString& sessionId, const QString& mnemonic);         // 1B
QString Req_UsageTracking(const QString& body);                                  // 1C, body after "A8~1C~"
QString Req_HeapStats();                                                         // 1D
QString Req_FileCrc(const QString& name);                                        // 1E
QString Req_TestMail();                                                          // 1F
QString Req_ReloadSettings();                                                    // 20
QString Req_AgentStats();                                                        // 21

} // namespace qv::wire
