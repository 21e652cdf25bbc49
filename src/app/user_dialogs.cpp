/*
 * Builds the two sets of user dialogs: message boxes over the active window, and a windowless set
 * that prints to standard error and answers every question No. Both sets pass their texts through
 * displayText, so stored CR breaks show as lines. errorSink and warningSink pick a fallback when a
 * set leaves some sinks empty.
 */
#include "user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>

namespace velmora {

QString displayText(const QString& storedText)
{
    QString text = storedText;
    // "\r\n" is replaced before single CRs, so "a\r\nb" becomes "a\nb". In the other order it
    // would become "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The returned reference points into `dialogs` and is valid only while that object lives. When
// both `error` and `message` are empty, the caller gets an empty sink.
const MessageSink& errorSink(const UserDialogs& dialogs) { return dialogs.error ? dialogs.error : dialogs.message; }

const MessageSink& warningSink(const UserDialogs& dialogs) { return dialogs.warning ? dialogs.warning : errorSink(dialogs); }

UserDialogs messageBoxDialogs()
{
    UserDialogs dialogs;
    dialogs.message = [](const QString& text) {
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), displayText(text));
    };
    dialogs.error = [](const QString& text) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), displayText(text));
    };
    dialogs.warning = [](const QString& text) {
        QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationName(), displayText(text));
    };
    dialogs.confirm = [](const QString& text) {
        // Only the Yes button gives true; any other result counts as No.
        return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), displayText(text),
                                     QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };
    dialogs.openFileName = [](QWidget* parent, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    };
    dialogs.folderName = [](QWidget* parent, const QString& caption) {
        return QFileDialog::getExistingDirectory(parent, caption);
    };
    return dialogs;
}

UserDialogs scriptedDialogs()
{
    UserDialogs dialogs;
    dialogs.message = [](const QString& text) {
        // Flushed at once so that each text reaches the console in order, even if the run ends
        // right after.
        std::fprintf(stderr, "%s\n", displayText(text).toLocal8Bit().constData());
        std::fflush(stderr);
    };
    dialogs.error = dialogs.message;
    dialogs.warning = dialogs.message;
    dialogs.confirm = [](const QString& text) {
        // "[No]" records the answer taken. Because confirm always returns false, every
        // confirmation in a scripted run follows its No branch.
        std::fprintf(stderr, "%s [No]\n", displayText(text).toLocal8Bit().constData());
        std::fflush(stderr);
        return false;
    };
    // An empty name is what the header gives as a cancelled choice.
    dialogs.openFileName = [](QWidget*, const QString&) { return QString(); };
    dialogs.folderName = [](QWidget*, const QString&) { return QString(); };
    return dialogs;
}

} // namespace velmora
