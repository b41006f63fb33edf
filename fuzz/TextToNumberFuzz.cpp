// Any bytes, any separator: the conversion returns a finite value or raises
// the conversion error with the text unchanged, nothing else.
#include "FuzzInput.h"
#include "TextToNumber.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string sep = fuzz::Separator(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const measure::Extended value = measure::TextToExtended(text, sep);
        if (!std::isfinite(value)) std::abort();
    } catch (const measure::EConvertError& error) {
        if (error.Message() != "'" + text + "' ist kein gültiger Fließkommawert") std::abort();
    }
    return 0;
}
