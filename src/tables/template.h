#pragma once
// Row templates: one string lays out a row both on the screen and as a binary record.
// The parser also runs at compile time, keeping only the sizes, so that record sizes are
// compile-time constants taken from the templates themselves.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tables {

// Separator bytes of code page 852.
inline constexpr char kThinBar = '\xB3';    // │
inline constexpr char kDoubleBar = '\xBA';  // ║

// Pascal strings cap a template at 255 characters; the rest of a longer one is ignored.
inline constexpr std::size_t kMaxTemplateLength = 255;

template <typename PictureType>
struct BasicTemplateItem {
    // Template letter as written ('r', 's', ...), the separator character, or 0 for a
    // literal gap.
    char TypeLetter = 0;
    std::uint16_t FieldNumber = 0;  // 1, 2, ... for fields; 0 otherwise
    std::uint16_t Column = 0;       // display column of the first character
    // One byte per display column: 0 is an editable position, anything else is shown
    // as it is. Empty for a separator.
    PictureType Picture;
    std::uint16_t EditCount = 0;
    std::uint8_t Decimals = 0;
    std::uint16_t DataSize = 0;
    std::uint16_t DataOffset = 0;
    char PadChar = 0;

    constexpr bool IsField() const { return DataSize > 0; }
    constexpr bool IsSeparator() const { return TypeLetter == kThinBar || TypeLetter == kDoubleBar; }
    constexpr bool IsNumeric() const { return IsField() && (TypeLetter == 'r' || TypeLetter == 'R'); }
    constexpr bool IsText() const { return IsField() && (TypeLetter == 's' || TypeLetter == 'S'); }
    // Columns the item takes on screen.
    constexpr std::uint16_t Width() const {
        return IsSeparator() ? 1 : static_cast<std::uint16_t>(Picture.size());
    }
};

using TemplateItem = BasicTemplateItem<std::vector<char>>;

// What a template adds up to, without its items.
struct TemplateSizes {
    std::uint16_t RecordSize = 0;
    std::uint16_t DisplayWidth = 0;
    std::uint16_t FieldCount = 0;
};

struct TemplateLayout {
    std::vector<TemplateItem> Items;  // in template order
    std::uint16_t RecordSize = 0;
    std::uint16_t DisplayWidth = 0;
    std::uint16_t FieldCount = 0;
};

namespace detail {

constexpr char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A picture that keeps only its width: what the compile-time parse needs, and it needs no
// constexpr containers.
struct PictureWidth {
    std::uint16_t columns = 0;
    constexpr void push_back(char) { ++columns; }
    constexpr bool empty() const { return columns == 0; }
    constexpr std::size_t size() const { return columns; }
};

// Builds a TemplateLayout, or only the TemplateSizes.
template <typename Layout, typename Item>
struct TemplateParser {
    Layout layout;
    Item item;
    int decimalCounter = 0;

    constexpr void Close() {
        if (decimalCounter > 0) item.Decimals = static_cast<std::uint8_t>(decimalCounter - 1);
        decimalCounter = 0;
        if (item.DataSize > 0) {
            item.FieldNumber = ++layout.FieldCount;
            item.DataOffset = layout.RecordSize;
            layout.RecordSize = static_cast<std::uint16_t>(layout.RecordSize + item.DataSize);
        }
        item.Column = layout.DisplayWidth;
        layout.DisplayWidth = static_cast<std::uint16_t>(layout.DisplayWidth + item.Width());
        if constexpr (requires { layout.Items; }) layout.Items.push_back(item);
        item = Item{};
    }

    constexpr void Take(char c) {
        switch (UpperCase(c)) {
        case 'S':
            AddPosition(c);
            item.DataSize = static_cast<std::uint16_t>(item.DataSize == 0 ? 2 : item.DataSize + 1);
            item.PadChar = ' ';
            break;
        case 'R':
            AddPosition(c);
            item.DataSize = 6;  // a Real6, however many positions it shows
            item.PadChar = 0;
            if (decimalCounter > 0) ++decimalCounter;
            break;
        case '.':
            item.Picture.push_back('.');
            if (UpperCase(item.TypeLetter) == 'R') decimalCounter = 1;
            break;
        case '|':
        case kThinBar:
        case kDoubleBar:
            if (!item.Picture.empty()) Close();
            item.TypeLetter = c == kDoubleBar ? kDoubleBar : kThinBar;
            Close();
            break;
        default:
            item.Picture.push_back(c);
        }
    }

    constexpr void AddPosition(char letter) {
        item.Picture.push_back(0);
        item.TypeLetter = letter;
        ++item.EditCount;
    }
};

template <typename Layout, typename Item>
constexpr Layout Parse(std::string_view rowTemplate) {
    TemplateParser<Layout, Item> parser;
    for (char c : rowTemplate.substr(0, kMaxTemplateLength)) parser.Take(c);
    if (!parser.item.Picture.empty()) parser.Close();
    return parser.layout;
}

}  // namespace detail

// The items of a template with the record size and display width they add up to.
inline TemplateLayout ParseTemplate(std::string_view rowTemplate) {
    return detail::Parse<TemplateLayout, TemplateItem>(rowTemplate);
}

// The same sizes, at compile time.
constexpr TemplateSizes MeasureTemplate(std::string_view rowTemplate) {
    return detail::Parse<TemplateSizes, BasicTemplateItem<detail::PictureWidth>>(rowTemplate);
}

// The item of field `number` (1-based), or nullptr when the layout has no such field.
const TemplateItem* FindField(const TemplateLayout& layout, std::uint16_t number);

}  // namespace tables
