// Every six bytes are a number that encodes back to the same bytes (zero and the sign of
// zero aside) and shows in any numeric field without overrunning it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tables/fielddisplay.h"
#include "tables/real6.h"
#include "tables/template.h"

using namespace tables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    Real6 real;
    std::memcpy(real.bytes.data(), data, 6);
    const double value = Real6ToDouble(real);
    if (!std::isfinite(value)) std::abort();
    const Real6 again = DoubleToReal6(value);
    if (real.bytes[0] == 0 ? again != Real6{} : again != real) std::abort();

    static const TemplateLayout fields = ParseTemplate("rr.r|rr      |r.rrrrrrrr|R");
    for (const TemplateItem& item : fields.Items) {
        if (!item.IsNumeric()) continue;
        if (NumericPositionsText(value, item, FieldShow::Editing).size() != item.EditCount) std::abort();
        const auto parsed = ParseDecimal(NumericEditText(value, item));
        if (!parsed) std::abort();
    }
    return 0;
}
