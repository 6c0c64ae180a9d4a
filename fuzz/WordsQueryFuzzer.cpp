// The search box's text is typed by anyone, one keystroke at a time: every
// prefix of every text is parsed, and a query must never crash or hang.
#include "search/WordsQuery.h"

#include <QDate>
#include <QTime>

#include <cstddef>
#include <cstdint>

namespace
{

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class FakeFile final : public WordsFile
{
public:
    FakeFile(QByteArrayView name, QByteArrayView upper, QByteArrayView below)
        : m_name(name), m_upper(upper), m_below(below)
    {
    }
    QByteArrayView name() const override { return m_name; }
    QByteArrayView upperName() const override { return m_upper; }
    QByteArrayView folderBelow() const override { return m_below; }
    bool noteHolds(const QByteArray &) const override { return false; }
    std::optional<qint64> size() override { return 1536; }
    std::optional<qint64> msecs() override { return 1'700'000'000'000; }

private:
    QByteArrayView m_name, m_upper, m_below;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QDateTime now(QDate(2024, 3, 15), QTime(12, 0));
    const WordsQuery::Parsed parsed = WordsQuery::parse(text, now);
    // Either a query or a reason, never both, never neither.
    check(bool(parsed.query) != !parsed.error.isEmpty());
    if (!parsed.query)
        return 0;
    FakeFile plain("invoice 2024.pdf", "INVOICE 2024.PDF", "docs/2024/");
    FakeFile dotted(".bashrc", ".BASHRC", "");
    FakeFile odd("\xC3\xA9t\xC3\xA9?*|.tar.gz", "\xC3\xA9T\xC3\xA9?*|.TAR.GZ", "a/b/");
    parsed.query->holds(plain);
    parsed.query->holds(dotted);
    parsed.query->holds(odd);
    // A query of one plain term is one the plain search answers alike.
    if (const std::optional<QString> single = parsed.query->singlePlainText())
        check(parsed.query->holds(plain) ==
              (single->isEmpty() || plain.upperName().contains(single->toUtf8())));
    return 0;
}
