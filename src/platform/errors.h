#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

namespace platform {

// The program's failure kinds. Each carries a message, an error number and the call
// stack captured where it was raised, so the unhandled-error report can show it.
class RuntimeException : public std::exception {
public:
    explicit RuntimeException(QString message = {}, int errorNumber = 0);

    const QString &message() const { return mMessage; }
    int errorNumber() const { return mErrorNumber; }
    const QStringList &stack() const { return mStack; }
    // The failure kind's name; kept as data so that copies of a report keep it.
    const QString &kind() const { return mKind; }
    const char *what() const noexcept override { return mWhat.constData(); }

    // For errors that did not start as one of ours: message and stack supplied by the caller.
    RuntimeException(QString message, int errorNumber, QStringList stack);

protected:
    RuntimeException(QString kind, QString message, int errorNumber);

private:
    QString mKind = QStringLiteral("RuntimeException");
    QString mMessage;
    int mErrorNumber = 0;
    QStringList mStack;
    QByteArray mWhat;
};

#define CVX_DECLARE_EXCEPTION(Name)                                                                          \
    class Name : public RuntimeException {                                                                   \
    public:                                                                                                  \
        explicit Name(QString message = {}, int errorNumber = 0)                                             \
            : RuntimeException(QStringLiteral(#Name), std::move(message), errorNumber) {}                    \
    };

CVX_DECLARE_EXCEPTION(InvalidArgumentException)
CVX_DECLARE_EXCEPTION(KeyNotFoundException)
CVX_DECLARE_EXCEPTION(OutOfBoundsException)
CVX_DECLARE_EXCEPTION(IOException)
CVX_DECLARE_EXCEPTION(DatabaseException)
CVX_DECLARE_EXCEPTION(NetworkException)
CVX_DECLARE_EXCEPTION(XmlException)
CVX_DECLARE_EXCEPTION(NilObjectException)

#undef CVX_DECLARE_EXCEPTION

// The current call stack, one frame a line, innermost first; `skip` drops our own frames.
QStringList captureStack(int skip = 1);

// The system's text for errno, as the last failed call left it.
QString errnoText();

} // namespace platform
