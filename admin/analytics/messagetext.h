#pragma once
// The analytics message of a recognition screen (host API 29) without its dialog: the stored text
// ("com." + customer "." system "." event "|{" items "}"), reading it back, and the checks of the
// dialog's boxes and of one message item.

#include <QList>
#include <QString>

#include <optional>

namespace qv::admin {

inline constexpr qint16 kTamselMessageApi = 29;

struct TamselMessageItem {
    QString name;
    QString value;
};

struct TamselMessage {
    QString customer;
    QString system;
    QString event;
    QList<TamselMessageItem> items;
};

// The stored text: the trimmed id parts, then each item as "name":"value", separated by ",".
QString TamselMessage_BuildText(const TamselMessage& m);

// Reads a stored text back. The id before the first "|" gives customer, system and event when it
// has exactly four "."-separated parts, else it is all event. Each item is split at its quoted
// ":" (the "\":\"" between name and value), so a ":" inside a name or value survives; a piece
// without one is skipped, as is a name already read (names are unique without regard to case).
TamselMessage TamselMessage_ReadText(const QString& text);

enum class MessageField { Instance, CursorRow, CursorCol, Customer, System, Event, ItemName, ItemValue };

struct MessageFault {
    MessageField field = MessageField::Instance;
    QString message;
    QString title;
};

// The dialog's boxes as typed; the check rewrites the instance and the cursor boxes.
struct MessageBoxes {
    QString instance;
    QString cursorRow;
    QString cursorCol;
    QString customer;
    QString system;
    QString event;
};

// The first fault, in the dialog's order, or nullopt. screenCursorRow/Col: the recognition
// screen's cursor boxes as typed (a column range reads as its first number).
std::optional<MessageFault> TamselMessage_Check(MessageBoxes& boxes, const QString& screenCursorRow,
                                                const QString& screenCursorCol);

// One item as typed. editing: the name is locked (an update of the item), so it need not be new.
std::optional<MessageFault> TamselMessage_ItemCheck(const QString& name, const QString& value, bool editing,
                                                    const QList<TamselMessageItem>& items);

// Whether an instance text turns the screen options off ("*API" + n, any case).
bool TamselMessage_IsApiInstance(const QString& instance);

// "*ALL", "*EXIT", "*ODD", "*EVEN", "1", ">1" ... "8", ">8", "*API1" ... "*API10".
QStringList TamselMessage_InstanceChoices();

} // namespace qv::admin
