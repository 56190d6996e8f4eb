#include "app/opentable.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/wiring.h"
#include "platform/cp852.h"
#include "platform/dos.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"
#include "tables/tablewindow.h"
#include "textui/filedialog.h"

namespace app {
using namespace textui;

namespace {

struct KindSettings {
    std::string_view directory;
    TRect bounds;
    std::string_view titleSuffix;
    std::uint16_t helpCtx;             // the topic that explains the kind's columns
    std::string_view refusedByOtherKinds;  // the box when another kind's command gets such a file
};

KindSettings SettingsOf(tables::TableKind kind) {
    switch (kind) {
    case tables::tkTrafficLight:
        return {"C:\\DRONVIK\\SEMAFOR", TRect(2, 1, 70, 21), "( SEMAFOR )", hcTrafficLightTable,
                "To je programska tabela semafor : odprite jo s tipko F2 !"};
    case tables::tkMeasurement:
        return {"C:\\DRONVIK\\MERITVE", TRect(2, 1, 56, 21), "( MERITVE )", hcMeasurementTable,
                "To je programska tabela meritve : odprite jo v meniju Meritve !"};
    default:
        return {"C:\\DRONVIK\\TABELA", TRect(0, 0, 80, 23), "( stran : 1 )", hcGeneralTable,
                "To je programska tabela : odprite jo s tipko F1 !"};
    }
}

// Enough of a file's start to tell any kind's header.
constexpr std::size_t kLongestHeader = std::max(
    {tables::kGeneralTable.HeaderLength, tables::kTrafficLightTable.HeaderLength, tables::kMeasurementTable.HeaderLength});

std::vector<std::uint8_t> ReadStart(TDosStream& stream, std::int32_t size) {
    std::vector<std::uint8_t> start(std::min<std::size_t>(static_cast<std::size_t>(std::max(size, 0)), kLongestHeader));
    stream.Seek(0);
    stream.Read(start.data(), start.size());
    return start;
}

// The window of the kind that is still open works on the kind's stream: it is closed (and
// so writes its changed row to its own file) before the stream moves to another file.
void CloseWindowOn(const TStream& stream) {
    for (TView* view : TProgram::deskTop->SubViews())
        if (auto* window = dynamic_cast<tables::TableWindow*>(view);
            window && window->GetTableView()->WorksOn(stream))
            window->Close();
    TGroup::FlushDestroyed();
}

}  // namespace

std::optional<std::string> ChooseTableFile(std::string_view wildCard) {
    TFileDialogCaptions captions;
    captions.files = "~F~iles";
    captions.open = "~S~tart";
    captions.ok = "O~K~";
    captions.replace = "~Z~amenjaj";
    captions.clear = "~B~risi";
    captions.cancel = "Ponovi";
    captions.help = "Pomoč"_cp;
    captions.noLocks = "brez zaklepanja";
    auto dialog = TProgram::application->ValidView(std::make_unique<TFileDialog>(
        wildCard, "PROGRAMSKA SEKVENCNA DATOTEKA", "~I~me", fdOpenButton | fdOKButton | fdHelpButton, 100, captions));
    if (!dialog) return std::nullopt;
    dialog->helpCtx = hcTableFileDialog;
    if (TProgram::deskTop->ExecView(dialog.get()) == cmCancel) return std::nullopt;
    return dialog->GetFileName();
}

void OpenTableWindow(CardProgrammerApp& application, tables::TableKind kind) {
    const KindSettings settings = SettingsOf(kind);
    const tables::TableKindInfo& info = tables::KindInfo(kind);
    const std::string title =
        (application.FileNameOf(kind) + std::string(settings.titleSuffix)).substr(0, tables::TableWindow::kMaxTitle);
    auto window = application.ValidView(std::make_unique<tables::TableWindow>(
        settings.bounds, title, LowestFreeWindowNumber(), info.RowTemplate, application.StreamOf(kind),
        info.HeaderLength, info.ColumnCaption, 10));
    if (!window) return;
    window->helpCtx = settings.helpCtx;
    application.InsertWindow(std::move(window));
}

void OpenTable(CardProgrammerApp& application, tables::TableKind kind) {
    const KindSettings settings = SettingsOf(kind);
    // First start made the folder; one deleted since is made again.
    if (!platform::dos::ChDir(settings.directory)) {
        platform::dos::MkDir(settings.directory);
        platform::dos::ChDir(settings.directory);
    }
    const auto chosen = ChooseTableFile("*.dat");
    if (!chosen) return;
    // A name too long to hold is refused whole, never cut and opened.
    if (chosen->size() > kCurrentFileNameMax || !tables::IsValidTableFileName(*chosen)) {
        if (chosen->size() <= kCurrentFileNameMax) CurrentFileName = *chosen;
        ErrorBox("Napacen format imena datoteke ! ( Format : 1______8.dat )");
        return;
    }
    TDosStream& stream = application.StreamOf(kind);
    // The kind's own table chosen again: its window lets go of the file and its lock first.
    if (stream.IsOn(*chosen)) {
        CloseWindowOn(stream);
        stream.Done();
    }
    TDosStream opened;
    const TableFileOpen result = OpenTableFile(opened, *chosen, kind);
    // A file refused for what it is changes nothing: the kind's open table stays.
    if (result.refusal != TableRefusal::None && result.refusal != TableRefusal::CannotOpen) {
        ErrorBox(RefusalText(result));
        return;
    }
    // A file that cannot be opened still takes the kind's stream, left in its error, so
    // that a run of the kind is refused until an open succeeds.
    CurrentFileName = *chosen;
    application.FileNameOf(kind) = *chosen;
    CloseWindowOn(stream);
    stream = std::move(opened);
    if (result.refusal == TableRefusal::CannotOpen) {
        ErrorBox(RefusalText(result));
        return;
    }
    OpenTableWindow(application, kind);
    TableKind = kind;
    if (kind == tables::tkTrafficLight) ShowWiringDialog();
}


TableFileOpen OpenTableFile(TDosStream& stream, std::string_view fileName, tables::TableKind kind) {
    stream.Init(fileName, stOpen);
    // Creating empties a file, so only a file that is not there is created.
    if (stream.status != stOk && !platform::dos::FileExists(fileName)) {
        stream.Init(fileName, stCreate);
        stream.Done();
        stream.Init(fileName, stOpen);
    }
    const tables::TableKindInfo& info = tables::KindInfo(kind);
    const std::int32_t size = stream.GetSize();
    const std::vector<std::uint8_t> start = ReadStart(stream, size);
    if (stream.status != stOk) return {TableRefusal::CannotOpen};
    const tables::FileFit fit = tables::FitOf(info, start, size);
    TableFileOpen opened;
    if (fit == tables::FileFit::WrongHeader) opened = {TableRefusal::WrongHeader, tables::KindOfHeader(start)};
    else if (fit == tables::FileFit::TooManyRows) opened = {TableRefusal::TooLong};
    else if (!stream.Lock()) opened = {TableRefusal::InUse};
    if (opened.refusal != TableRefusal::None) {
        stream.Done();
        return opened;
    }
    if (fit == tables::FileFit::NeedsHeader) {
        stream.Seek(0);
        stream.Write(info.FileHeader.data(), info.FileHeader.size());
    }
    return {stream.status == stOk ? TableRefusal::None : TableRefusal::CannotOpen};
}

std::string_view RefusalText(const TableFileOpen& opened) {
    switch (opened.refusal) {
    case TableRefusal::None: return {};
    case TableRefusal::CannotOpen: return "Napaka pri inicializaciji datoteke.";
    case TableRefusal::WrongHeader:
        return opened.headerKind == tables::tkNone ? "Datoteka ni programska tabela !"
                                                   : SettingsOf(opened.headerKind).refusedByOtherKinds;
    case TableRefusal::TooLong: return "Tabela je predolga za urejanje : ima vec kot 65535 vrstic !";
    case TableRefusal::InUse: return "Tabela je ze odprta drugje !";
    }
    return {};
}

}  // namespace app
