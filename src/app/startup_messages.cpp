/*
 * Builds the texts that start-up and the database choice show the user, each one made by joining
 * fixed phrases with the path or folder it is given. Every function returns a new string and keeps
 * no state, so they can be called in any order. A line break is a single CR, which displayText
 * turns into a newline when the text is shown. Two CRs in a row leave an empty line between the
 * named file and the advice that follows it.
 */
#include "startup_messages.h"

namespace velmora::startup_messages {

namespace {
// A lone CR rather than "\r\n": displayText in user_dialogs.cpp turns each remaining CR into one
// line break.
const QString CR = QStringLiteral("\r");
const QString Quote = QStringLiteral("\"");
// Shared by S4, S5 and S6, so all three messages name the default database with the same quoted
// word.
const QString DefaultCopy = Quote + QStringLiteral("по-умолчанию") + Quote;
} // namespace

QString orderDatabaseError()
{
    return QStringLiteral("Произошла ошибка при подключении к базе данных ") + Quote + QStringLiteral("BaseZakaz.vdb")
        + Quote + CR + QStringLiteral("обратитесь к разработчику!");
}

QString orderDatabaseMissing(const QString& path)
{
    return QStringLiteral("Отсутствует файл базы данных:") + CR + path + CR + QStringLiteral("запуск программы невозможен!");
}

QString sharedDatabaseMissing(const QString& path)
{
    return QStringLiteral("Отсутствует база с прайс-листами:") + CR + path;
}

QString defaultDatabaseConnected(const QString& programFolder)
{
    // The program folder must already end in "/" (StartupFolders), because nothing is inserted
    // before "PRICE.vdb". For example, "D:/app/" gives "D:/app/PRICE.vdb".
    return QStringLiteral("Подключена база ") + DefaultCopy + QStringLiteral("!:") + CR + programFolder
        + QStringLiteral("PRICE.vdb");
}

QString defaultDatabaseCopyFailed(const QString& programFolder)
{
    return QStringLiteral("Не удалось скопировать базу ") + DefaultCopy + CR + programFolder + QStringLiteral("PRICE.vdb")
        + CR + CR + QStringLiteral("запуск программы невозможен!");
}

QString defaultDatabaseCopied()
{
    return QStringLiteral("Скопирована база ") + DefaultCopy + QStringLiteral("!");
}

QString priceDatabaseError(const QString& path)
{
    return QStringLiteral("Произошла ошибка при подключении к базе данных ") + CR + path + CR + CR
        + QStringLiteral("обратитесь к разработчику!");
}

QString priceDatabaseMissing(const QString& path)
{
    return QStringLiteral("Отсутствует файл базы данных:") + CR + path + CR + CR
        + QStringLiteral("запуск программы невозможен!");
}

QString chosenDatabaseNotFound()
{
    // The two leading blanks are part of the text the user sees, and the same holds for both lines
    // of C3.
    return QStringLiteral("  Путь к базе данных не найден");
}

QString chosenDatabaseRestart()
{
    return QStringLiteral("База с товарами найдена") + CR + CR + QStringLiteral("Перезапустить программу для её подключения?");
}

QString chosenDatabaseError()
{
    return QStringLiteral("  Произошла ошибка при подключении к базе данных") + CR
        + QStringLiteral("  закройте программу и перезапустите её заново.");
}

QString dataFolderNotWritable(const QString& folder)
{
    return QStringLiteral("Нет права записи в папку с базами данных:") + CR + folder + CR + CR
        + QStringLiteral("Программа хранит в ней свои базы. Разрешите запись в эту папку и запустите программу снова.");
}

QString dataFolderNotCreated(const QString& folder)
{
    return QStringLiteral("Не удалось создать папку с базами данных:") + CR + folder + CR + CR
        + QStringLiteral("Нет права записи в папку, в которой она должна быть. Разрешите запись и запустите программу снова.");
}

QString alreadyRunning(const QString& folder)
{
    return QStringLiteral("Программа уже запущена с этой папкой баз данных:") + CR + folder + CR + CR
        + QStringLiteral("Второй экземпляр программы не запускается. Перейдите в окно уже запущенной программы "
                         "или закройте её и запустите программу снова.");
}

QString databaseNotWritable(const QString& path)
{
    return QStringLiteral("Нет права записи в файл базы данных:") + CR + path + CR + CR
        + QStringLiteral("Разрешите запись в этот файл и запустите программу снова.");
}

QString damagedDatabaseQuestion(const QString& path, const QString& condition, const QString& asideName,
                                const QString& replacement, const QString& wayBack)
{
    // The condition sits on the line just under the path. wayBack follows the question mark after
    // one blank only when it is non-empty, so an empty wayBack leaves nothing after the "?". The
    // last line says what the No answer does.
    return QStringLiteral("Файл базы данных не годится для работы:") + CR + path + CR + condition + CR + CR
        + QStringLiteral("Отложить этот файл (он останется рядом под именем ") + asideName
        + QStringLiteral(") и начать работу с ") + replacement + u'?' + (wayBack.isEmpty() ? QString() : u' ' + wayBack)
        + CR + CR
        + QStringLiteral("Нет: программа завершит работу, файл останется как есть.");
}

QString setAsidePricesWayBack()
{
    return QStringLiteral("Прайс-листы можно будет вернуть из сохранённой копии базы командой "
                          "\"Загрузить базу данных из архива\".");
}

// The wayBack used when the order database is the one set aside. Unlike the price lists, its
// orders and clients have no copy to come back from.
QString setAsideOrdersWayBack() { return QStringLiteral("Заказы и клиенты отложенного файла в неё не попадут."); }

QString priceDatabaseBusy()
{
    return QStringLiteral("Идёт загрузка или выгрузка прайс-листов.") + CR
        + QStringLiteral("Дождитесь её окончания и повторите команду.");
}

QString sharedDatabaseDamaged(const QString& path, const QString& condition)
{
    // Unlike the damaged-copy question, there is no blank line here: the condition follows the
    // path directly, and the text ends there.
    return QStringLiteral("Общая база с прайс-листами не годится для работы и не скопирована:") + CR + path + CR
        + condition;
}

QString damageFoundInUse(const QString& path, const QString& condition, const QString& wayBack)
{
    // wayBack is not checked for emptiness, so an empty one leaves the text ending in two line
    // breaks.
    return QStringLiteral("Проверка нашла повреждение в базе данных:") + CR + path + CR + condition + CR + CR
        + wayBack;
}

} // namespace velmora::startup_messages
