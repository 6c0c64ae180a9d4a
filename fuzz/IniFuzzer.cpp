// Settings files come from disk and may be damaged, hand-edited or huge.
#include "base/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

// Every branch of the parser and the editor is reached by inputs of a few
// hundred bytes; 4 KB leaves room for many sections and repeated keys while
// keeping runs fast. Time that grows with size is watched elsewhere: the big
// seeds are replayed in full by ctest and bench_base_settings times files
// near the size limit. An input that takes over 25 s counts as a finding.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::vector<char *> arguments;
    static char maxLength[] = "-max_len=4096";
    static char timeout[] = "-timeout=25";
    arguments.assign(*argv, *argv + *argc);
    bool hasMaxLength = false;
    bool hasTimeout = false;
    for (char *argument : arguments) {
        hasMaxLength = hasMaxLength || std::strncmp(argument, "-max_len=", 9) == 0;
        hasTimeout = hasTimeout || std::strncmp(argument, "-timeout=", 9) == 0;
    }
    if (!hasMaxLength)
        arguments.push_back(maxLength);
    if (!hasTimeout)
        arguments.push_back(timeout);
    *argc = int(arguments.size());
    arguments.push_back(nullptr);
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument document(bytes);
    // Nothing changed, nothing lost: the text comes back byte for byte.
    check(document.bytes() == bytes);

    // A carriage return inside a name reads, but is written as a blank; such names are not edited here.
    const QStringList sections = document.sections();
    const QString section = sections.isEmpty() || sections.first().contains(QLatin1Char('\r'))
                                ? QStringLiteral("Settings")
                                : sections.first();
    const QStringList keys = document.keys(section);
    const QString oldKey =
        keys.isEmpty() || keys.last().contains(QLatin1Char('\r')) ? QString() : keys.last();

    // A value written reads back, from memory and from the written text, and
    // every other key of the section keeps its value.
    IniDocument edited(bytes);
    edited.setValue(section, QStringLiteral("FuzzKey"), QStringLiteral("fuzz value"));
    if (!oldKey.isEmpty())
        edited.setValue(section, oldKey, QStringLiteral("changed"));
    const IniDocument reread(edited.bytes());
    check(reread.value(section, QStringLiteral("FuzzKey")) == QStringLiteral("fuzz value"));
    check(edited.value(section, QStringLiteral("FuzzKey")) == QStringLiteral("fuzz value"));
    if (!oldKey.isEmpty())
        check(reread.value(section, oldKey) == QStringLiteral("changed"));
    int compared = 0;
    for (const QString &key : keys) {
        if (++compared > 200)
            break;
        if (key.compare(oldKey, Qt::CaseInsensitive) != 0 && key.compare("FuzzKey", Qt::CaseInsensitive) != 0)
            check(reread.value(section, key) == document.value(section, key));
    }

    // Removed keys and sections are gone, from memory and from the text.
    if (!oldKey.isEmpty()) {
        edited.removeKey(section, oldKey);
        check(!IniDocument(edited.bytes()).value(section, oldKey).has_value());
    }
    edited.removeSection(section);
    check(!IniDocument(edited.bytes()).keys(section).size());
    check(edited.sections().size() == IniDocument(edited.bytes()).sections().size());
    return 0;
}
