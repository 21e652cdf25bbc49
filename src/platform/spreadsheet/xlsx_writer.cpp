// Workbook::saveAs: the model written through libxlsxwriter.
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/sheet_store.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_output.h"

#include <dlfcn.h>
#include <minizip/zip.h>

namespace velmora::sheet {

namespace {

void writeBook(const Workbook& book, const SaveTarget& target)
{
    // Row-by-row output is much lighter for large sheets, but writes a merge
    // only with its first row and of one row: only a workbook without
    // merges uses it.
    bool merges = false;
    for (int i = 1; i <= book.sheetCount(); ++i)
        merges = merges || !book.sheet(i).merges().empty();
    XlsxOutput out(book.styles(), target, !merges);
    const int active = book.indexOf(const_cast<Workbook&>(book).activeSheet());
    for (int i = 1; i <= book.sheetCount(); ++i) {
        const SheetStore& s = book.sheet(i).store();
        out.writeSheet(out.addSheet(s), s, i == active);
    }
    out.close();
}

} // namespace

void Workbook::saveAs(const QString& path) const
{
    SaveTarget target(path, sourceIsTemplate_ ? sourcePath_ : QString());
    writeBook(*this, target);
    target.commit();
}

} // namespace velmora::sheet

// libxlsxwriter asks minizip for zlib's default deflate level and has no
// setting for another; at that level compressing the sheets is 40% of
// saving a large price list. Level 2 saves a third faster for a file about
// a tenth larger. The program's own definition of minizip's entry point is
// found before the library's, so this one sees every file libxlsxwriter
// adds, lowers the default level and passes the call on. Callers that ask
// for a level of their own keep it.
extern "C" int zipOpenNewFileInZip4_64(zipFile file, const char* filename, const zip_fileinfo* zipfi,
                                       const void* extrafield_local, uInt size_extrafield_local,
                                       const void* extrafield_global, uInt size_extrafield_global, const char* comment,
                                       int method, int level, int raw, int windowBits, int memLevel, int strategy,
                                       const char* password, uLong crcForCrypting, uLong versionMadeBy, uLong flagBase,
                                       int zip64)
{
    constexpr int kPackageDeflateLevel = 2;
    using OpenInZip = decltype(&zipOpenNewFileInZip4_64);
    static const auto minizipOpen = reinterpret_cast<OpenInZip>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (!minizipOpen)
        return ZIP_INTERNALERROR;
    if (level == Z_DEFAULT_COMPRESSION)
        level = kPackageDeflateLevel;
    return minizipOpen(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                       size_extrafield_global, comment, method, level, raw, windowBits, memLevel, strategy, password,
                       crcForCrypting, versionMadeBy, flagBase, zip64);
}
