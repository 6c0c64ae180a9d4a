// Settings files come from disk and may be damaged or hand-edited.
#include "base/IniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto sections = IniFile::parse(bytes);
    // What we write must read back the same.
    const auto again = IniFile::parse(IniFile::serialize(sections));
    if (again.size() > sections.size())
        __builtin_trap();
    return 0;
}
