// simserver --port N --data DIR [--bind ADDRESS] [--build B] [--serial S] [--drop-first K]
//           [--silent] [--delay-ms D] [--journal FILE] [--bad-signature] [--no-a9]
//           [--key-table T] [--legacy-alphabet A] [--heap-script FILE] [--heap-length L]
//           [--heap-drop FROM,COUNT] [--heap-stray N,KIND] [--refuse-put NAME[:K]]... [--cut-get NAME]...
//           [--refuse LETTERS[:K]] [--mute LETTERS[:K]]
//           [--handler ADDRESS] [--reply-from ADDRESS] [--reply-port N] [--no-register] [--session-gone]
//           [--sync-ms MS] [--first-sq N] [--loss P] [--dup P] [--reorder P] [--seed S]
//           [--session-script FILE] [--hosts N,G,S] [--update-sign-key FILE] [--update-version V] [--update-tamper]
//           [--update-unsigned] [--bad-block] [--mute-after N --mute-ms D]
//           [--agent-status C] [--agent-figures Q,A,R,S] [--agent-reason TEXT] [--agent-reason-length N]
//           [--agent-length L] [--agent-silent]
//           [--cut-put NAME]... [--slow-put MS] [--refuse-remove] [--mute-time] [--push-settings]
//           [--generate-usage N]
// Prints "listening <address>:<port>" once ready (with --port 0 the system picks the port).

#include "simserver/hostsgen.h"
#include "simserver/scrambler.h"
#include "simserver/simserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include <sodium.h>

// Runs in three stages: declare and parse the options, copy them group by group into one
// simserver::Options while checking them, then start SimServer and hand control to the event loop.
// A refused option value ends the program with 2, a failed libsodium or server start with 1, and
// otherwise the exit code is what app.exec() returns. The messages go to stderr, so that stdout
// carries just the "listening" line another process may be waiting for.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // sodium_init() has to succeed before other libsodium calls. It answers 0 the first time and 1
    // when the library is already set up, so only a negative result is a failure.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "simserver: libsodium cannot start\n");
        return 1;
    }
    QCoreApplication::setApplicationName(QStringLiteral("simserver"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Stand-in terminal-emulation server"));
    p.addHelpOption();
    // The fourth argument of an option is its default text: value() returns it when the option is
    // absent, while isSet() stays false. Options with a default can therefore be converted
    // straight away further down, whereas those without one need an isSet() test, because their
    // absent value is an empty text that fails a checked conversion.
    const QCommandLineOption port({QStringLiteral("port")}, QStringLiteral("UDP port (0: any)"), QStringLiteral("N"), QStringLiteral("3006"));
    const QCommandLineOption data({QStringLiteral("data")}, QStringLiteral("Folder of the server's files"), QStringLiteral("DIR"));
    const QCommandLineOption bind({QStringLiteral("bind")}, QStringLiteral("Address to listen on"), QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption build({QStringLiteral("build")}, QStringLiteral("Build number to claim"), QStringLiteral("B"), QStringLiteral("210"));
    const QCommandLineOption serial({QStringLiteral("serial")}, QStringLiteral("Serial number to report"), QStringLiteral("S"), QStringLiteral("SIM0000001"));
    const QCommandLineOption drop({QStringLiteral("drop-first")}, QStringLiteral("Leave the first K datagrams unanswered"), QStringLiteral("K"), QStringLiteral("0"));
    const QCommandLineOption silent({QStringLiteral("silent")}, QStringLiteral("Never answer"));
    const QCommandLineOption delay({QStringLiteral("delay-ms")}, QStringLiteral("Answer D ms late"), QStringLiteral("D"), QStringLiteral("0"));
    const QCommandLineOption journal({QStringLiteral("journal")}, QStringLiteral("Journal file"), QStringLiteral("FILE"));
    const QCommandLineOption badSig({QStringLiteral("bad-signature")}, QStringLiteral("Answer with a wrong signature byte"));
    const QCommandLineOption noA9({QStringLiteral("no-a9")}, QStringLiteral("Answer without the \"A9\" marker"));
    // The two tables default to the built-in constants, and those pass through the same
    // isValidTable() check as a table typed by the user.
    const QCommandLineOption keyTable({QStringLiteral("key-table")}, QStringLiteral("Field scrambler table (36 distinct capital letters and digits)"), QStringLiteral("T"), QString::fromLatin1(simserver::kDefaultKeyTable));
    const QCommandLineOption alphabet({QStringLiteral("legacy-alphabet")}, QStringLiteral("Legacy password code alphabet (36 distinct capital letters and digits)"), QStringLiteral("A"), QString::fromLatin1(simserver::kDefaultLegacyAlphabet));
    const QCommandLineOption heapScript({QStringLiteral("heap-script")}, QStringLiteral("Heap figures \"current free sessions threads\", one line per reply, cycling"), QStringLiteral("FILE"));
    const QCommandLineOption heapLength({QStringLiteral("heap-length")}, QStringLiteral("Cut heap replies to L characters"), QStringLiteral("L"));
    const QCommandLineOption heapDrop({QStringLiteral("heap-drop")}, QStringLiteral("Leave heap datagrams FROM..FROM+COUNT-1 unanswered"), QStringLiteral("FROM,COUNT"));
    const QCommandLineOption heapStray({QStringLiteral("heap-stray")}, QStringLiteral("Before the reply to the N-th heap datagram send a bad one: sig, a9 or short"), QStringLiteral("N,KIND"));
    // Repeatable options are read further down with values(), which returns each occurrence in
    // order; value() would return just the last one.
    const QCommandLineOption refusePut({QStringLiteral("refuse-put")}, QStringLiteral("Refuse every put of NAME, or only the first K (repeatable)"), QStringLiteral("NAME[:K]"));
    const QCommandLineOption cutGet({QStringLiteral("cut-get")}, QStringLiteral("Close every get of NAME after half its data (repeatable)"), QStringLiteral("NAME"));
    const QCommandLineOption handler({QStringLiteral("handler")}, QStringLiteral("Session handler address named in the connect reply"), QStringLiteral("ADDRESS"));
    const QCommandLineOption replyFrom({QStringLiteral("reply-from")}, QStringLiteral("Send the connect reply from this address (session handlers listen there)"), QStringLiteral("ADDRESS"));
    const QCommandLineOption replyPort({QStringLiteral("reply-port")}, QStringLiteral("Send the connect reply from this port"), QStringLiteral("N"));
    const QCommandLineOption noRegister({QStringLiteral("no-register")}, QStringLiteral("Never answer a session's register request"));
    const QCommandLineOption sessionGone({QStringLiteral("session-gone")}, QStringLiteral("Answer every session status query with \"N\""));
    const QCommandLineOption syncMs({QStringLiteral("sync-ms")}, QStringLiteral("Send a sync after this much silence on a session"), QStringLiteral("MS"), QStringLiteral("200"));
    const QCommandLineOption firstSq({QStringLiteral("first-sq")}, QStringLiteral("Number of a session's first reliable packet (0x for hexadecimal)"), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption loss({QStringLiteral("loss")}, QStringLiteral("Lose P percent of the session datagrams, both ways"), QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption dup({QStringLiteral("dup")}, QStringLiteral("Duplicate P percent of the session datagrams, both ways"), QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption reorder({QStringLiteral("reorder")}, QStringLiteral("Hold back P percent of the session data datagrams behind the next one, both ways"), QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption seed({QStringLiteral("seed")}, QStringLiteral("Seed of the fault generator"), QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption script({QStringLiteral("session-script")}, QStringLiteral("Requests each session gets after its sign-on screen"), QStringLiteral("FILE"));
    const QCommandLineOption xferRate({QStringLiteral("xfer-rate")}, QStringLiteral("Send file data at most B bytes a second"), QStringLiteral("B/S"), QStringLiteral("0"));
    const QCommandLineOption stallAfter({QStringLiteral("stall-after")}, QStringLiteral("Stop sending file data after N bytes and keep the connection open"), QStringLiteral("N"));
    const QCommandLineOption badFileCrc({QStringLiteral("bad-file-crc")}, QStringLiteral("Announce a wrong CRC-32 for downloaded files"));
    const QCommandLineOption rejectCrc({QStringLiteral("reject-crc")}, QStringLiteral("Refuse the CRC-32 of every client software upload"));
    const QCommandLineOption hosts({QStringLiteral("hosts")}, QStringLiteral("Write a hosts.xml of N hosts in G groups with S recognition screens each into the data folder"), QStringLiteral("N,G,S"));
    // Options are registered in several groups, each beside its declarations. An option that is
    // declared but left out of every addOptions() call is rejected on the command line as unknown,
    // so a new one has to join a group before process() runs.
    p.addOptions({xferRate, stallAfter, badFileCrc, rejectCrc});
    const QCommandLineOption refuseLetters({QStringLiteral("refuse")}, QStringLiteral("Answer these user-administration letters with an error (only the first K of each)"), QStringLiteral("LETTERS[:K]"));
    const QCommandLineOption muteLetters({QStringLiteral("mute")}, QStringLiteral("Leave these user-administration letters without a reply (only the first K of each)"), QStringLiteral("LETTERS[:K]"));
    p.addOptions({refuseLetters, muteLetters});
    const QCommandLineOption generate({QStringLiteral("generate-sessions")}, QStringLiteral("Serve N generated live sessions instead of sessions.xml"), QStringLiteral("N"));
    const QCommandLineOption recordLength({QStringLiteral("record-length")}, QStringLiteral("Cut session records to 155, 236, 312 or 325 characters"), QStringLiteral("L"), QStringLiteral("325"));
    const QCommandLineOption listStall({QStringLiteral("list-stall")}, QStringLiteral("Leave a list's socket (session, group and usage-tracking lists) open and silent after K responses"), QStringLiteral("K"), QStringLiteral("0"));
    const QCommandLineOption generateUsage({QStringLiteral("generate-usage")}, QStringLiteral("Track N generated devices (sessions and their records for the first 400) instead of the sample of 40"), QStringLiteral("N"), QStringLiteral("40"));
    const QCommandLineOption closeEarly({QStringLiteral("close-early")}, QStringLiteral("Close device-file transfers before \"XFER COMPLETE:\""));
    const QCommandLineOption repeat08({QStringLiteral("repeat-08")}, QStringLiteral("Answer every 08 with the first session record"));
    // The default of -1 marks "not given"; the range check below lets it through, and 0 remains
    // usable as a real up time.
    const QCommandLineOption upSecondsOpt({QStringLiteral("up-seconds")}, QStringLiteral("Report this fixed up time, in seconds"), QStringLiteral("S"), QStringLiteral("-1"));
    p.addOptions({generate, recordLength, listStall, closeEarly, repeat08, upSecondsOpt, generateUsage});
    const QCommandLineOption noLength({QStringLiteral("no-length")}, QStringLiteral("Announce device files fetched with 11 DG with length 0"));
    const QCommandLineOption deviceError({QStringLiteral("device-error")}, QStringLiteral("End the device phase of every file sent to a device with this error text"), QStringLiteral("TEXT"));
    p.addOptions({noLength, deviceError});
    const QCommandLineOption agentStatus({QStringLiteral("agent-status")}, QStringLiteral("The agent's status letter in answers to 21"), QStringLiteral("C"), QStringLiteral("S"));
    const QCommandLineOption agentFigures({QStringLiteral("agent-figures")}, QStringLiteral("The agent's queue, last-sync age (ms), rejected and skipped"), QStringLiteral("Q,A,R,S"));
    const QCommandLineOption agentReason({QStringLiteral("agent-reason")}, QStringLiteral("The agent's last failure reason"), QStringLiteral("TEXT"));
    const QCommandLineOption agentReasonLength({QStringLiteral("agent-reason-length")}, QStringLiteral("The reason length the answer to 21 claims"), QStringLiteral("N"), QStringLiteral("-1"));
    const QCommandLineOption agentLength({QStringLiteral("agent-length")}, QStringLiteral("Cut answers to 21 to L characters"), QStringLiteral("L"), QStringLiteral("-1"));
    const QCommandLineOption agentSilent({QStringLiteral("agent-silent")}, QStringLiteral("Leave 21 unanswered"));
    p.addOptions({agentStatus, agentFigures, agentReason, agentReasonLength, agentLength, agentSilent});
    const QCommandLineOption cutPut({QStringLiteral("cut-put")}, QStringLiteral("Cut every client setting file upload of NAME after its first data (repeatable)"), QStringLiteral("NAME"));
    const QCommandLineOption slowPut({QStringLiteral("slow-put")}, QStringLiteral("Take client setting file uploads 2048 bytes every MS"), QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption refuseRemove({QStringLiteral("refuse-remove")}, QStringLiteral("Refuse every removal of a client setting file"));
    const QCommandLineOption muteTime({QStringLiteral("mute-time")}, QStringLiteral("Leave the date and time request A8~15~ unanswered"));
    const QCommandLineOption pushSettings({QStringLiteral("push-settings")}, QStringLiteral("Push the client settings of settings.xml to every console client whose stamp differs"));
    p.addOptions({cutPut, slowPut, refuseRemove, muteTime, pushSettings});
    const QCommandLineOption signKey({QStringLiteral("update-sign-key")}, QStringLiteral("Signing key of client updates: 64 hexadecimal digits (a 32-byte Ed25519 seed)"), QStringLiteral("FILE"));
    const QCommandLineOption tamper({QStringLiteral("update-tamper")}, QStringLiteral("Change one byte of a client update after signing it"));
    const QCommandLineOption unsignedUpdate({QStringLiteral("update-unsigned")}, QStringLiteral("Send client updates without their signature"));
    const QCommandLineOption updateVersion({QStringLiteral("update-version")}, QStringLiteral("The version client updates are signed with"), QStringLiteral("V"), QStringLiteral("12.1.0"));
    const QCommandLineOption badBlock({QStringLiteral("bad-block")}, QStringLiteral("After each enciphered session key, send a payload that is no whole number of cipher blocks"));
    const QCommandLineOption muteAfter({QStringLiteral("mute-after")}, QStringLiteral("Fall silent on a session after its N-th datagram"), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption muteMs({QStringLiteral("mute-ms")}, QStringLiteral("How long --mute-after keeps the session silent"), QStringLiteral("D"), QStringLiteral("0"));
    // The last group also registers options declared far above, such as port and script, so it has
    // to stay below all the declarations it names.
    p.addOptions({port, data, bind, build, serial, drop, silent, delay, journal, badSig, noA9, keyTable, alphabet,
                  heapScript, heapLength, heapDrop, heapStray, refusePut, cutGet,
                  handler, replyFrom, replyPort, noRegister, sessionGone, syncMs, firstSq, loss, dup, reorder, seed, script, hosts,
                  signKey, tamper, unsignedUpdate, updateVersion, badBlock, muteAfter, muteMs});
    // process() ends the program by itself for --help, an unknown option or a missing value. The
    // code below therefore has to judge only the values, not the shape of the command line.
    p.process(app);

    simserver::Options o;
    // This flag is shared by several conversions below, and each one overwrites it. It has to be
    // tested, or saved, before the next conversion runs.
    bool ok = true;
    // The number is kept as an int until its range is checked, since narrowing first would hide a
    // bad one: 70000 would turn into port 4464. Port 0 is accepted and leaves the choice to the
    // system.
    const int portValue = p.value(port).toInt(&ok);
    if (!ok || portValue < 0 || portValue > 65535) {
        std::fprintf(stderr, "simserver: bad --port\n");
        return 2;
    }
    o.port = quint16(portValue);
    // QHostAddress parses numeric addresses and does no name lookup, so a host name ends up null
    // and is refused.
    o.bindAddress = QHostAddress(p.value(bind));
    if (o.bindAddress.isNull()) {
        std::fprintf(stderr, "simserver: bad --bind\n");
        return 2;
    }
    // The folder is settled here, before --hosts writes into it and before it is copied into the
    // session and script options further down.
    o.dataDir = p.isSet(data) ? p.value(data) : QDir::currentPath();
    if (p.isSet(hosts)) {
        const QStringList parts = p.value(hosts).split(QLatin1Char(','));
        // A list that does not have exactly three parts gives an empty array, so the one failure
        // branch below also covers a malformed value.
        const QByteArray file = parts.size() == 3
                                    ? simserver::generateHosts(parts[0].toInt(), parts[1].toInt(), parts[2].toInt())
                                    : QByteArray();
        QFile out(QDir(o.dataDir).filePath(QStringLiteral("hosts.xml")));
        // The order of these tests matters: opening with WriteOnly truncates the file, so the
        // empty result is ruled out first and an existing hosts.xml survives a bad N,G,S.
        // Comparing the written size catches a short write. The file object closes at the end of
        // this block, which flushes hosts.xml before the server starts.
        if (file.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
            std::fprintf(stderr, "simserver: --hosts wants N,G,S (N and G at least 1) and a writable data folder\n");
            return 2;
        }
    }
    o.build = p.value(build).toInt();
    o.serial = p.value(serial);
    o.dropFirst = p.value(drop).toInt();
    o.silent = p.isSet(silent);
    o.delayMs = p.value(delay).toInt();
    o.journalPath = p.value(journal);
    o.badSignature = p.isSet(badSig);
    o.noA9 = p.isSet(noA9);
    // Both tables become byte arrays here but are checked only after the remaining options are
    // read. Nothing in between may use them.
    o.keyTable = p.value(keyTable).toLatin1();
    o.legacyAlphabet = p.value(alphabet).toLatin1();
    o.heapScript = p.value(heapScript);
    // heapLength is assigned only when the option is given, so without it the initial value of
    // Options stands. A length of 0 is accepted.
    if (p.isSet(heapLength)) {
        o.heapLength = p.value(heapLength).toInt(&ok);
        if (!ok || o.heapLength < 0) {
            std::fprintf(stderr, "simserver: bad --heap-length\n");
            return 2;
        }
    }
    // The pair is split into a number and a remaining text, and the text is converted separately.
    // With "3,2" heapDropFrom is 3 and the count 2, so heap datagrams 3 and 4 go unanswered. FROM
    // counts from 1; a COUNT of 0 is accepted and drops none.
    if (p.isSet(heapDrop)) {
        QString count;
        const bool pair = simserver::parsePair(p.value(heapDrop), &o.heapDropFrom, &count);
        // When the pair did not parse and count stayed empty, this conversion fails as well, so
        // running it before testing pair does no harm.
        o.heapDropCount = count.toInt(&ok);
        if (!pair || !ok || o.heapDropFrom < 1 || o.heapDropCount < 0) {
            std::fprintf(stderr, "simserver: --heap-drop wants FROM,COUNT\n");
            return 2;
        }
    }
    if (p.isSet(heapStray)) {
        QString kind;
        const bool pair = simserver::parsePair(p.value(heapStray), &o.heapStrayAt, &kind);
        // The kind is converted even if the pair failed; the test below looks at both results, and
        // StrayKind::None counts as a refusal. As with --heap-drop, datagrams are numbered from 1.
        o.heapStray = simserver::strayKindFromText(kind);
        if (!pair || o.heapStray == simserver::StrayKind::None || o.heapStrayAt < 1) {
            std::fprintf(stderr, "simserver: --heap-stray wants N,KIND with KIND sig, a9 or short\n");
            return 2;
        }
    }
    o.xferRate = p.value(xferRate).toLongLong();
    // Without this test an absent option would convert its empty text to 0, which reads as a stop
    // after 0 bytes instead of no stall at all.
    if (p.isSet(stallAfter))
        o.stallAfter = p.value(stallAfter).toLongLong();
    o.badFileCrc = p.isSet(badFileCrc);
    o.rejectCrc = p.isSet(rejectCrc);
    o.noLength = p.isSet(noLength);
    o.deviceError = p.value(deviceError);
    // addLetters() is called only for an option that was given, because an absent one would hand
    // it an empty text. Each option fills its own set of letters, so the same letter can appear in
    // both.
    if ((p.isSet(refuseLetters) && !simserver::addLetters(o.refuseLetters, p.value(refuseLetters)))
        || (p.isSet(muteLetters) && !simserver::addLetters(o.muteLetters, p.value(muteLetters)))) {
        std::fprintf(stderr, "simserver: --refuse and --mute want LETTERS or LETTERS:K\n");
        return 2;
    }
    // Each occurrence adds to what earlier ones put into o, so "--refuse-put a --refuse-put b:2"
    // makes two calls. With none given, the list is empty and the loop does not run.
    for (const QString& value : p.values(refusePut)) {
        if (!simserver::addRefusePut(o, value)) {
            std::fprintf(stderr, "simserver: bad --refuse-put %s\n", qPrintable(value));
            return 2;
        }
    }
    // Names are stored in lower case, as are those of --cut-put, so whatever looks one up has to
    // lower its own name first. Giving the same name twice has no further effect.
    for (const QString& value : p.values(cutGet))
        o.cutGets.insert(value.toLower());
    for (const QString& value : p.values(cutPut))
        o.cutPuts.insert(value.toLower());
    // The default "0" converts without trouble, so ok turns false here only for a value that was
    // typed.
    o.slowPutMs = p.value(slowPut).toInt(&ok);
    if (!ok || o.slowPutMs < 0) {
        std::fprintf(stderr, "simserver: bad --slow-put\n");
        return 2;
    }
    o.refuseRemove = p.isSet(refuseRemove);
    o.muteTime = p.isSet(muteTime);
    // The length matters as much as the characters: legacyEncode() and legacyDecode() count modulo
    // 36 and index the alphabet with the result, so a shorter one would be read past its end.
    // Distinct characters are what let indexOf() find the one place a character was taken from.
    if (!simserver::isValidTable(o.keyTable) || !simserver::isValidTable(o.legacyAlphabet)) {
        std::fprintf(stderr, "simserver: --key-table and --legacy-alphabet need 36 distinct capital letters and digits\n");
        return 2;
    }

    // This is a reference into o, not a copy, so what is set through it reaches the server with
    // the rest of the options.
    simserver::SessionOptions& so = o.session;
    // Returns true for an absent option and leaves the target untouched, so that only an address
    // that was given and does not parse counts as an error.
    auto address = [&](const QCommandLineOption& opt, QHostAddress* out) {
        if (!p.isSet(opt))
            return true;
        *out = QHostAddress(p.value(opt));
        return !out->isNull();
    };
    if (!address(handler, &so.handler) || !address(replyFrom, &so.replyFrom)) {
        std::fprintf(stderr, "simserver: bad --handler or --reply-from\n");
        return 2;
    }
    // Unlike --port, this option refuses 0: a reply port has to be named, and leaving the option
    // out keeps the initial value. The field is filled before the range check, which does no harm
    // because a bad value ends the program.
    if (p.isSet(replyPort)) {
        bool replyPortOk = false;
        so.replyPort = p.value(replyPort).toInt(&replyPortOk);
        if (!replyPortOk || so.replyPort < 1 || so.replyPort > 65535) {
            std::fprintf(stderr, "simserver: bad --reply-port\n");
            return 2;
        }
    }
    so.noRegister = p.isSet(noRegister);
    so.sessionGone = p.isSet(sessionGone);
    so.syncMs = p.value(syncMs).toInt();
    bool firstOk = false;
    // Base 0 lets the prefix choose the number system: "0xFFF0" is 65520, "16" is 16, and a
    // leading zero means octal, so "010" is 8. A negative number fails the conversion.
    const uint firstValue = p.value(firstSq).toUInt(&firstOk, 0);
    // Each percentage has its own flag, so that a later good conversion cannot hide an earlier bad
    // one.
    bool faultsOk[3] = {};
    so.lossPercent = p.value(loss).toDouble(&faultsOk[0]);
    so.dupPercent = p.value(dup).toDouble(&faultsOk[1]);
    so.reorderPercent = p.value(reorder).toDouble(&faultsOk[2]);
    so.seed = p.value(seed).toUInt();
    // syncMs has no flag of its own because text that is not a number converts to 0, which the
    // test for a positive interval already refuses. firstValue is compared with 0xFFFF while still
    // wide, since the cast to quint16 below would turn 65536 into 0.
    if (!firstOk || firstValue > 0xFFFF || so.syncMs <= 0 || !faultsOk[0] || !faultsOk[1] || !faultsOk[2]) {
        std::fprintf(stderr, "simserver: bad --first-sq, --sync-ms, --loss, --dup or --reorder\n");
        return 2;
    }
    so.firstSq = quint16(firstValue);
    if (p.isSet(script)) {
        QString error;
        so.script.lines = simserver::readSessionScript(p.value(script), &error);
        // Success is judged by the error text and not by the lines, so a script that yields no
        // lines without an error is accepted.
        if (!error.isEmpty()) {
            std::fprintf(stderr, "simserver: %s\n", qPrintable(error));
            return 2;
        }
    }
    // The script options get their own copy of the data folder, and the session options another
    // below. A later change to o.dataDir would reach neither.
    so.script.dataDir = o.dataDir;
    so.script.updateTamper = p.isSet(tamper);
    so.script.updateUnsigned = p.isSet(unsignedUpdate);
    so.script.updateVersion = p.value(updateVersion).toLatin1();
    if (p.isSet(signKey)) {
        QFile f(p.value(signKey));
        // A file that cannot be opened gives an empty seed, so the size test reports it with the
        // same message as a malformed one. 64 hexadecimal digits make the 32 bytes wanted, and
        // trimmed() drops the line end an editor leaves. Inside this block the name seed hides the
        // --seed option, which was read earlier.
        const QByteArray seed = f.open(QIODevice::ReadOnly) ? QByteArray::fromHex(f.readAll().trimmed()) : QByteArray();
        if (seed.size() != 32) {
            std::fprintf(stderr, "simserver: --update-sign-key wants a file of 64 hexadecimal digits\n");
            return 2;
        }
        so.script.signSeed = seed;
    } else {
        // Without a key of its own the server signs with a key nobody trusts.
        so.script.signSeed = QByteArray(32, '\x5A');
    }
    so.badBlock = p.isSet(badBlock);
    so.pushSettings = p.isSet(pushSettings);
    so.dataDir = o.dataDir;
    so.muteAfter = p.value(muteAfter).toInt(&ok);
    // The result for --mute-after is saved because the next conversion reuses ok; otherwise a good
    // --mute-ms would cover up a bad --mute-after.
    const bool muteOk = ok;
    so.muteMs = p.value(muteMs).toInt(&ok);
    if (!muteOk || !ok || so.muteAfter < 0 || so.muteMs < 0) {
        std::fprintf(stderr, "simserver: bad --mute-after or --mute-ms\n");
        return 2;
    }

    {
        bool okGen = true, okLen = true, okStall = true, okUp = true;
        // -1 stands for "not given", which keeps it apart from --generate-sessions 0, a request
        // for an empty generated table. The check below refuses negative numbers only when the
        // option was typed, so the marker itself passes.
        o.generateSessions = p.isSet(generate) ? p.value(generate).toInt(&okGen) : -1;
        o.recordLength = p.value(recordLength).toInt(&okLen);
        o.listStall = p.value(listStall).toInt(&okStall);
        o.upSeconds = p.value(upSecondsOpt).toLongLong(&okUp);
        // isRecordLength() restricts the length to the known record sizes, so a number such as 200
        // is refused even though it converts. For the up time, -1 passes as the default and
        // anything lower is an error.
        if (!okGen || !okLen || !okStall || !okUp || !simserver::isRecordLength(o.recordLength) || o.listStall < 0
            || o.upSeconds < -1 || (p.isSet(generate) && o.generateSessions < 0)) {
            std::fprintf(stderr, "simserver: bad --generate-sessions, --record-length, --list-stall or --up-seconds\n");
            return 2;
        }
        bool okUsage = true;
        o.generateUsage = p.value(generateUsage).toInt(&okUsage);
        if (!okUsage || o.generateUsage < 0) {
            std::fprintf(stderr, "simserver: bad --generate-usage\n");
            return 2;
        }
        o.closeEarly = p.isSet(closeEarly);
        o.repeat08 = p.isSet(repeat08);
    }

    {
        bool okReason = true, okLength = true;
        o.agentStatus = p.value(agentStatus);
        o.agentReason = p.value(agentReason);
        // -1 is the default of both agent lengths and stays valid in the check below. A typed
        // reason length may go up to 999 and does not have to match the length of --agent-reason.
        o.agentReasonLength = p.value(agentReasonLength).toInt(&okReason);
        o.agentLength = p.value(agentLength).toInt(&okLength);
        o.agentSilent = p.isSet(agentSilent);
        bool okFigures = true;
        if (p.isSet(agentFigures)) {
            // split() keeps empty parts, so "5,,1,2" still counts as four and is refused only when
            // the empty second part fails to convert.
            const QStringList parts = p.value(agentFigures).split(QLatin1Char(','));
            okFigures = parts.size() == 4;
            // okFigures is both the loop condition and the conversion result, so the loop stops at
            // the first bad figure: "5,200,x,0" stores 5 and 200, fails at x and does not read the
            // last part. Checking the count first keeps parts.at(i) in range.
            for (int i = 0; okFigures && i < 4; ++i)
                o.agentFigures[i] = parts.at(i).toLongLong(&okFigures);
        }
        // The status has to be exactly one character, so an empty text is refused as well as a
        // longer one.
        if (!okReason || !okLength || !okFigures || o.agentStatus.size() != 1 || o.agentReasonLength < -1
            || o.agentReasonLength > 999 || o.agentLength < -1) {
            std::fprintf(stderr, "simserver: bad --agent-status, --agent-figures, --agent-reason-length or --agent-length\n");
            return 2;
        }
    }

    // All options have to be in place by this line. The object is a local of main, so it lives
    // until the event loop has ended.
    simserver::SimServer server(o);
    QString error;
    // A failure here exits with 1 instead of 2, which lets a caller tell a server that could not
    // start from a mistyped command line.
    if (!server.start(&error)) {
        std::fprintf(stderr, "simserver: %s\n", qPrintable(error));
        return 1;
    }
    // The port comes from the server and not from the options, because with --port 0 only the
    // running server knows the number. Printing after start() has succeeded makes the line a
    // signal that requests can be sent.
    std::printf("listening %s:%u\n", qPrintable(o.bindAddress.toString()), unsigned(server.port()));
    // When stdout is a pipe it is buffered in blocks, and the event loop below keeps running;
    // without the flush a waiting process would not see the line.
    std::fflush(stdout);
    return app.exec();
}
