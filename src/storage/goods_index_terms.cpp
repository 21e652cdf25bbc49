#include "storage/goods_index_terms.h"

#include "platform/db/search_tokenizer.h"

#include <algorithm>

namespace velmora {

QStringList supplierGoodsIndexTrigrams(const QString& text)
{
    QStringList trigrams;
    for (qsizetype i = 0; i + 3 <= text.size(); ++i) {
        QString trigram = text.mid(i, 3);
        // The index keeps no trigram that holds any other character.
        if (!std::all_of(trigram.cbegin(), trigram.cend(), [](QChar c) { return db::searchIndexHolds(c.unicode()); }))
            continue;
        trigram.replace(u'"', QStringLiteral("\"\""));
        const QString quoted = u'"' + trigram + u'"';
        if (!trigrams.contains(quoted))
            trigrams << quoted;
    }
    return trigrams;
}

QString supplierGoodsIndexTerm(const QString& text, const QString& field)
{
    // Without positions the index answers for single trigrams only: a row
    // holding every trigram of the text is a candidate. The field is not
    // kept either; the test on the row checks it.
    Q_UNUSED(field);
    return supplierGoodsIndexTrigrams(text).join(QStringLiteral(" AND "));
}

} // namespace velmora
