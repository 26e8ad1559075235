/*
 * Shows the settings record in a dialog of four pages and writes the controls back to it on OK.
 * The constructor loads the selected printer's papers, trays and abilities, completes the record
 * where needed, builds the pages from it and then connects the buttons. Choosing another printer
 * reloads the catalogue and refills the controls that depend on it, without touching the record.
 * OK walks the settings table and fetches each value through the reader registered for its key,
 * then informs the spooler and saves; Cancel just closes.
 */
#include "config/gui/VelloxSettings.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/translation.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "config/MediaMatch.h"
#include "config/Configuration.h"
#include "config/PrinterCatalogue.h"
#include "config/SettingsTable.h"
#include "config/gui/DialogFont.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/UserInterface.h"
#include "spooler/Spooler.h"

// This macro, unlike the one for dynamic classes, needs no default constructor, which this dialog
// does not have.
wxIMPLEMENT_CLASS(VelloxSettings, wxDialog);

// The table handles the printer box; the buttons are bound in the constructor. SetSelection sends
// no selection event, so filling the box while the dialog is built does not reload the printer.
wxBEGIN_EVENT_TABLE(VelloxSettings, wxDialog)
    EVT_INIT_DIALOG(VelloxSettings::OnInitDialog)
    EVT_COMBOBOX(VelloxSettings::ID_PRINTER, VelloxSettings::OnPrinterChanged)
wxEND_EVENT_TABLE()

namespace {

const char* const kErrorLoadingPapers = "Error loading papers";
// Serves as the first entry of the printer list and of the tray list. It must stay untranslated,
// because it is compared with stored values and read back from the boxes into the record.
const char* const kDefaultPrinter = "Default";
const char* const kNoDuplex = "No";

// These texts are read back from the boxes as stored values, so they are not translated either.
// "--blank--" is also the settings table's default for the header and footer cells.
const wxString kCellChoices[] = {"--blank--", "Title", "URL", "Date/Time", "Page #", "Page # of #"};

// `path` works both ways: it is the folder the chooser opens with and receives the new choice.
// After a cancel it is unchanged and the result is false.
bool ChooseWithDirDialog(wxWindow* parent, const wxString& title, wxString& path)
{
    wxDirDialog chooser(parent, title, path, wxDD_DEFAULT_STYLE);
    if (chooser.ShowModal() != wxID_OK)
        return false;
    path = chooser.GetPath();
    return true;
}


// What the catalogue reported for one printer.
struct CatalogueView {
    // When false, the choices and the status line below stay empty, while trays still holds
    // "Default".
    bool loaded = false;
    wxArrayString papers;
    wxArrayString trays;
    // 1 yes, 0 no, -1 unknown, as in the catalogue state. The dialog offers the ability only for
    // 1, here and for collating.
    int duplexCapable = -1;
    int collateCapable = -1;
    // An index found here is used directly as a position in the paper box, so both must keep the
    // same order.
    std::vector<PaperChoice> paperChoices;
    std::vector<TrayChoice> trayChoices;  // after "Default"
    int initialPaper = 0;                 // the paper to offer when none is configured
    wxString status;                      // the printer's state line
};

CatalogueView LoadPrinter(PrinterCatalogue& catalogue, const wxString& name)
{
    CatalogueView view;
    // Has to come before Load, which appends the tray names behind it.
    view.trays.Add(kDefaultPrinter);
    view.loaded = catalogue.Load(name, view.papers, view.trays) == 0;
    // The dialog is shown only in runs with a window: such a printer is logged and the dialog
    // goes on without its papers.
    if (!view.loaded && catalogue.State().infoMissing)
        ErrorLog::Append(ErrorText(ErrPrinterInfo), ErrPrinterInfo);
    view.duplexCapable = catalogue.State().DuplexCapable;
    view.collateCapable = catalogue.State().CollateCapable;
    if (view.loaded) {
        view.paperChoices = CataloguePaperChoices(catalogue.State());
        view.trayChoices = CatalogueTrayChoices(catalogue.State(), view.trays);
        // InitialPaper gives -1 for a printer without papers. It is raised to 0 here, so code
        // using the index must still check that there is a paper.
        view.initialPaper = std::max(0, InitialPaper(view.paperChoices, catalogue.State().defaultPaper));
        view.status = PrinterStatusLine(catalogue.State());
    }
    return view;
}

// The name the catalogue is asked for: "Default" stands for the default printer.
wxString CatalogueName(PrinterCatalogue& catalogue, const wxString& shown)
{
    // Without a default printer, DefaultPrinterName logs the error and returns an empty name,
    // which Load then refuses. The text shown in the box stays "Default".
    return shown == kDefaultPrinter ? catalogue.DefaultPrinterName() : shown;
}

// Selects the entry that equals `text` exactly; no selection when there is none.
void SelectExactly(wxComboBox* box, const wxString& text)
{
    // The comparison respects letter case. A missing text gives wxNOT_FOUND, which SetSelection
    // takes as no selection, so the box then appears empty.
    const int index = box->FindString(text, true);
    box->SetSelection(index);
}

wxString WithoutLeadingBlanks(const wxString& text)
{
    wxString copy(text);
    // Trim(false) works on the left end: "  /in " becomes "/in " with its last blank kept.
    copy.Trim(false);
    return copy;
}

void FillDuplexChoices(wxComboBox* box, int duplexCapable)
{
    // This entry must stay at position 0, because OnPrinterChanged selects 0 for a printer without
    // two-sided printing. An unknown ability (-1) is treated like 0 and offers "No" alone.
    box->Append(kNoDuplex);
    if (duplexCapable == 1) {
        box->Append("Yes, Flip Over");
        box->Append("Yes, Flip Up");
    }
}

// Returned by value, so a caller can chain Expand or Proportion onto its own copy.
wxSizerFlags Bordered() { return wxSizerFlags().Border(wxALL, 5); }

}  // namespace

void VelloxSettings::SetFolderChooser(FolderChooser chooser)
{
    // An empty chooser brings back the standard folder dialog, so OnBrowse can call folderChooser_
    // without testing it.
    folderChooser_ = chooser ? std::move(chooser) : FolderChooser(ChooseWithDirDialog);
}

// The order of the steps matters. The printer is loaded and the record completed first, because
// the pages copy their values from the record; the handlers and readers come last, because they
// take pointers to controls the pages create.
VelloxSettings::VelloxSettings(PrintSetup& setup, Spooler& spooler, UserInterface& ui)
    : setup_(setup), spooler_(spooler), ui_(ui), catalogue_(spooler),
      folderChooser_(ChooseWithDirDialog)
{
    // Command events from the controls end at the dialog and do not travel on to a parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(nullptr, ID_DIALOG, _("Printing Setup"), wxDefaultPosition, wxSize(400, 300),
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    wxArrayString printers;
    printers.Add(kDefaultPrinter);
    catalogue_.EnumeratePrinters(printers);

    // Only the name given to the catalogue is resolved; the record goes on saying "Default".
    CatalogueView catalogue = LoadPrinter(catalogue_, CatalogueName(catalogue_, setup_.SelectedPrinter));
    // The extra entry keeps the list from being empty, so the index 0 used below for want of a
    // better one exists.
    if (catalogue.papers.empty())
        catalogue.papers.Add(kErrorLoadingPapers);
    // No paper configured: the printer's own default paper, else the locale's, else the first.
    if (setup_.PaperSize.empty())
        setup_.PaperSize = catalogue.papers[size_t(catalogue.initialPaper) < catalogue.papers.size() ? catalogue.initialPaper : 0];
    // Happens before the options page reads the record, so the box opens with "No" when two-sided
    // printing is impossible or unknown.
    if (catalogue.duplexCapable != 1)
        setup_.Duplex = kNoDuplex;

    auto* top = new wxBoxSizer(wxVERTICAL);
    // Created before the pages because it is their parent. Its proportion of 1 gives it the extra
    // height when the dialog grows, while the button row keeps its own.
    notebook_ = new wxNotebook(this, ID_NOTEBOOK);
    top->Add(notebook_, wxSizerFlags(1).Expand().Border(wxALL, 5));

    CreateOptionsPage(printers, catalogue.papers, catalogue.trays, catalogue.duplexCapable,
                      catalogue.collateCapable);
    printerState_->SetLabel(catalogue.status);
    // A paper or tray written by name, keyword or size selects the entry it names.
    const int paperMatch = MatchPaper(catalogue.paperChoices, setup_.PaperSize);
    // Replaces the exact selection made while the page was built. A stored "a4" or "210x297"
    // selects the entry " 210.00x 297.00 mm  A4"; without a match the earlier selection stays.
    if (paperMatch >= 0)
        paper_->SetSelection(paperMatch);
    const int trayMatch = MatchTray(catalogue.trayChoices, setup_.PaperTray);
    // The added 1 steps over "Default", which the tray choices leave out: choice 1 is position 2
    // in the box.
    if (trayMatch >= 0)
        tray_->SetSelection(trayMatch + 1);
    CreateMarginsPage();
    CreateMonitorPage();
    CreateHeadersPage();

    // The toolkit's own button row puts OK and Cancel where the desktop expects them.
    auto* buttons = new wxStdDialogButtonSizer;
    ok_ = new wxButton(this, ID_OK, _("&OK"));
    cancel_ = new wxButton(this, ID_CANCEL, _("&Cancel"));
    buttons->SetAffirmativeButton(ok_);
    buttons->SetCancelButton(cancel_);
    // Arranges the buttons handed over so far, so it has to follow both calls above.
    buttons->Realize();
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    ok_->SetDefault();
    // Escape then acts as a press of Cancel and ends in OnCancel.
    SetEscapeId(ID_CANCEL);

    ok_->Bind(wxEVT_BUTTON, &VelloxSettings::OnOk, this);
    cancel_->Bind(wxEVT_BUTTON, &VelloxSettings::OnCancel, this);
    for (int i = 0; i < 4; ++i) {
        wxTextCtrl* field = monitorDirs_[i];
        // The pointer is captured by value, so each button keeps its own field after the loop has
        // moved on.
        browse_[i]->Bind(wxEVT_BUTTON, [this, field](wxCommandEvent&) { OnBrowse(field); });
    }
    // Buttons 4 and 5 belong to the move folder and the PDF folder, outside the numbered row of
    // four. Their fields are looked up through the dialog at the click.
    browse_[4]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(dirMove_); });
    browse_[5]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(pdfDir_); });
    // Must follow the four page builders, because the readers copy control pointers that are not
    // set before.
    AttachControls();

    SetSizer(top);
    // Fits the dialog to its contents and makes that its smallest size, so the 400 by 300 given to
    // Create does not last.
    top->SetSizeHints(this);
    Centre(wxBOTH);
}

// Works from the record and the lists the constructor has loaded, so the printer is not queried a
// second time. The paper and tray boxes get an exact selection here; matching by name, keyword or
// size follows in the constructor.
void VelloxSettings::CreateOptionsPage(const wxArrayString& printers, const wxArrayString& papers,
                                       const wxArrayString& trays, int duplexCapable,
                                       int collateCapable)
{
    auto* page = new wxPanel(notebook_, ID_OPTIONS_PAGE, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    // Left column: printer, paper, tray, file name.
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(page, wxID_STATIC, _("Printer Name")), Bordered());
    printer_ = new wxComboBox(page, ID_PRINTER, wxEmptyString, wxDefaultPosition, wxSize(250, -1),
                              printers, wxCB_READONLY);
    // The box is read-only, so a configured printer that the spooler does not list shows as no
    // selection.
    SelectExactly(printer_, setup_.SelectedPrinter);
    left->Add(printer_, Bordered());
    // What the shown printer is doing ("default printer", "stopped", "rejecting jobs").
    printerState_ = new wxStaticText(page, wxID_STATIC, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxST_NO_AUTORESIZE, "printer_state");
    // The label takes the column's width and, with automatic resizing off, keeps it when
    // OnPrinterChanged sets a shorter or longer text.
    left->Add(printerState_, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, 5));

    left->Add(new wxStaticText(page, wxID_STATIC, _("Paper Size")), Bordered());
    paper_ = new wxComboBox(page, ID_PAPER, wxEmptyString, wxDefaultPosition, wxSize(250, -1),
                            papers, wxCB_READONLY);
    // The descriptions pad their sizes with blanks, which line up only in a fixed-pitch font.
    paper_->SetFont(DialogFont());
    SelectExactly(paper_, setup_.PaperSize);
    left->Add(paper_, Bordered());

    left->Add(new wxStaticText(page, ID_TRAY, _("Paper Tray")), Bordered());
    tray_ = new wxComboBox(page, ID_TRAY, wxEmptyString, wxDefaultPosition, wxSize(250, -1), trays,
                           wxCB_READONLY);
    SelectExactly(tray_, setup_.PaperTray);
    left->Add(tray_, Bordered());

    fileName_ = new wxCheckBox(page, ID_FILENAME, _("Print Filename Instead Title"));
    fileName_->SetValue(setup_.PrintFileName);
    left->Add(fileName_, Bordered());
    // An empty space 300 wide gives the column a least width that does not depend on the length of
    // the labels.
    left->Add(300, 5, 0, wxALL, 5);
    columns->Add(left, wxSizerFlags());

    // Right column: copies, collation, two-sided printing, orientation, list options.
    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* copiesRow = new wxBoxSizer(wxHORIZONTAL);
    copiesRow->Add(new wxStaticText(page, wxID_STATIC, _("Number of copies")),
                   Bordered().CenterVertical());
    // A text that is no number counts as 0, which the limits below lift to 1; "250" shows as 100.
    // The record keeps its own text until OK.
    long copies = 0;
    if (!setup_.NumCopies.ToLong(&copies))
        copies = 0;
    copies = std::min(100L, std::max(1L, copies));
    copies_ = new wxSpinCtrl(page, ID_COPIES, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxSP_ARROW_KEYS, 1, 100, int(copies));
    // 80 wide, unless the toolkit's arrows need more room than that.
    copies_->SetMinSize(wxSize(std::max(80, copies_->GetBestSize().x), -1));
    copiesRow->Add(copies_, Bordered().CenterVertical());
    right->Add(copiesRow, wxSizerFlags());

    collate_ = new wxCheckBox(page, ID_FILENAME, _("Collate"));
    // Unless the printer is known to collate, the box is cleared and greyed, and OK then stores
    // "0".
    if (collateCapable == 1) {
        collate_->SetValue(setup_.Collate);
    } else {
        collate_->SetValue(false);
        collate_->Disable();
    }
    right->Add(collate_, Bordered());

    right->Add(new wxStaticText(page, wxID_STATIC, _("2-Sided Printing")), Bordered());
    duplex_ = new wxComboBox(page, ID_DUPLEX, wxEmptyString, wxDefaultPosition, wxSize(250, -1));
    FillDuplexChoices(duplex_, duplexCapable);
    // The box is editable, so a stored text appears even when it is not among the choices.
    duplex_->SetValue(setup_.Duplex);
    right->Add(duplex_, Bordered().Expand());

    right->Add(new wxStaticText(page, wxID_STATIC, _("Orientation")), Bordered());
    // The words are stored as shown and therefore not translated.
    const wxString orientations[] = {"Portrait", "Landscape"};
    orientation_ = new wxComboBox(page, ID_ORIENTATION, wxEmptyString, wxDefaultPosition,
                                  wxSize(250, -1), WXSIZEOF(orientations), orientations);
    orientation_->SetValue(setup_.Orientation);
    right->Add(orientation_, Bordered().Expand());

    configureEach_ = new wxCheckBox(page, ID_CONFIGURE_EACH,
                                    _("Initialize Printer for each Job when printing Lists"));
    configureEach_->SetValue(setup_.ConfigureEachJob);
    right->Add(configureEach_, Bordered());
    visible_ = new wxCheckBox(page, ID_VISIBLE, _("Visible while printing Lists"));
    visible_->SetValue(setup_.VisiblePList);
    right->Add(visible_, Bordered());
    listErrors_ = new wxCheckBox(page, ID_LIST_ERRORS, _("Show printing Lists errors (only if visible)"));
    listErrors_->SetValue(setup_.ShowFileListErrors);
    right->Add(listErrors_, Bordered());
    columns->Add(right, wxSizerFlags(1));
    pageSizer->Add(columns, wxSizerFlags().Expand());

    // The built-in PDF printer's folder and the run's time settings.
    pageSizer->Add(new wxStaticLine(page, wxID_STATIC), Bordered().Expand());
    // Each row has three cells: a label, a field, and a button or a blank. The middle column takes
    // the extra width.
    auto* extra = new wxFlexGridSizer(3, 0, 0);
    extra->AddGrowableCol(1);
    extra->Add(new wxStaticText(page, wxID_STATIC, _("PDF printer folder")), Bordered().CenterVertical());
    pdfDir_ = new wxTextCtrl(page, ID_PDF_DIR, setup_.PdfOutputDir, wxDefaultPosition, wxSize(200, -1));
    extra->Add(pdfDir_, Bordered().Expand().CenterVertical());
    browse_[5] = new wxButton(page, ID_BROWSE_PDF, _("Browse"));
    extra->Add(browse_[5], Bordered());

    extra->Add(new wxStaticText(page, wxID_STATIC, _("Job time limit (seconds, 0 = none)")),
               Bordered().CenterVertical());
    // The stored text is shown as it is, even when it is not a number, and so is the timer
    // interval. The fallbacks in PrintSetup apply where the values are used, not here.
    jobTimeout_ = new wxTextCtrl(page, ID_JOB_TIMEOUT, setup_.JobTimeout, wxDefaultPosition,
                                 wxSize(80, -1));
    extra->Add(jobTimeout_, Bordered().CenterVertical());
    // Fills the third cell of the row. Without it the next label would move up into this row and
    // shift those after it.
    extra->AddSpacer(0);

    extra->Add(new wxStaticText(page, wxID_STATIC, _("Timer interval (ms)")), Bordered().CenterVertical());
    timerInterval_ = new wxTextCtrl(page, ID_TIMER_INTERVAL, setup_.TimerInterval, wxDefaultPosition,
                                    wxSize(80, -1));
    extra->Add(timerInterval_, Bordered().CenterVertical());
    extra->AddSpacer(0);

    extra->Add(new wxStaticText(page, wxID_STATIC, _("Documents printed at once")), Bordered().CenterVertical());
    // Shows the count already limited to 1 to 16, so a stored "40" appears as 16 and OK writes
    // "16".
    parallelJobs_ = new wxSpinCtrl(page, ID_PARALLEL_JOBS, wxEmptyString, wxDefaultPosition, wxSize(80, -1),
                                   wxSP_ARROW_KEYS, 1, PrintSetup::kMaxParallelJobs, setup_.ParallelJobsCount());
    extra->Add(parallelJobs_, Bordered().CenterVertical());
    extra->AddSpacer(0);
    pageSizer->Add(extra, wxSizerFlags().Expand());

    ignoreResourceErrors_ = new wxCheckBox(page, ID_IGNORE_RESOURCE_ERRORS,
                                           _("Print even when images or style sheets are missing"));
    ignoreResourceErrors_->SetValue(setup_.IgnoreResourceErrors);
    pageSizer->Add(ignoreResourceErrors_, Bordered());

    page->SetSizer(pageSizer);
    notebook_->AddPage(page, _("Options"));
}

void VelloxSettings::CreateMarginsPage()
{
    auto* page = new wxPanel(notebook_, ID_MARGINS_PAGE, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* title = new wxStaticText(page, wxID_STATIC, _("Printing Margins"));
    title->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    sizer->Add(title, Bordered());
    sizer->Add(new wxStaticText(page, wxID_STATIC,
                                _("The margins should be specified in millimeters without fractions")),
               Bordered());

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Left, top, right, bottom is the order of these three arrays and of margins_. AttachControls
    // depends on it: TopMargin reads margins_[1] and RightMargin margins_[2], so a reordering must
    // be made in both places.
    const char* const labels[] = {wxTRANSLATE("Left"), wxTRANSLATE("Top"), wxTRANSLATE("Right"), wxTRANSLATE("Bottom")};
    const int ids[] = {ID_LEFT_MARGIN, ID_TOP_MARGIN, ID_RIGHT_MARGIN, ID_BOTTOM_MARGIN};
    const wxString values[] = {setup_.LeftMargin, setup_.TopMargin, setup_.RightMargin,
                               setup_.BottomMargin};
    for (int i = 0; i < 4; ++i) {
        // wxTRANSLATE above merely marks the words for the translation files; the lookup happens
        // here at run time.
        row->Add(new wxStaticText(page, wxID_STATIC, wxGetTranslation(labels[i])), Bordered().CenterVertical());
        margins_[i] = new wxTextCtrl(page, ids[i], values[i], wxDefaultPosition, wxSize(66, -1));
        row->Add(margins_[i], Bordered().CenterVertical());
    }
    sizer->Add(row, wxSizerFlags().Center());
    sizer->Add(5, 5, 0, wxALL, 5);

    // wxRB_GROUP begins the pair, so choosing one button clears the other. One flag stands behind
    // both, and it is read back from the millimetres button.
    millimetres_ = new wxRadioButton(page, ID_MARGINS_MM, _("Set Margins in millimeters"),
                                     wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    inches_ = new wxRadioButton(page, ID_MARGINS_INCH, _("Set Margins in decimal inches"));
    millimetres_->SetValue(setup_.Margins_in_mm);
    inches_->SetValue(!setup_.Margins_in_mm);
    sizer->Add(millimetres_, Bordered());
    sizer->Add(inches_, Bordered());

    page->SetSizer(sizer);
    notebook_->AddPage(page, _("Margins"));
}

void VelloxSettings::CreateMonitorPage()
{
    auto* page = new wxPanel(notebook_, ID_MONITOR_PAGE, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    sizer->Add(new wxStaticText(page, wxID_STATIC, _("Directories to monitor for incoming HTML files")),
               Bordered());
    const wxString* dirs[] = {&setup_.DirMonitor, &setup_.DirMonitor2, &setup_.DirMonitor3,
                              &setup_.DirMonitor4};
    const int browseIds[] = {ID_BROWSE1, ID_BROWSE2, ID_BROWSE3, ID_BROWSE4};
    // The index ties a text, its field and its Browse button together; the constructor binds
    // button i to field i by the same order.
    for (int i = 0; i < 4; ++i) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        monitorDirs_[i] = new wxTextCtrl(page, ID_DIR_MONITOR, *dirs[i], wxDefaultPosition,
                                         wxSize(200, -1));
        row->Add(monitorDirs_[i], Bordered().Proportion(1).CenterVertical());
        browse_[i] = new wxButton(page, browseIds[i], _("Browse"));
        row->Add(browse_[i], Bordered());
        sizer->Add(row, wxSizerFlags().Expand());
    }

    sizer->Add(new wxStaticText(page, wxID_STATIC, _("File Extensions to monitor")), Bordered());
    dirExt_ = new wxTextCtrl(page, ID_DIR_EXT, setup_.DirExt);
    sizer->Add(dirExt_, Bordered().Expand());

    printIncoming_ = new wxCheckBox(page, ID_PRINT_INCOMING, _("Print incoming files"));
    printIncoming_->SetValue(setup_.PrintIncoming);
    sizer->Add(printIncoming_, Bordered());
    sizer->Add(new wxStaticLine(page, wxID_STATIC), Bordered().Expand());

    // Another pair over a single flag, MovePrinted, which is read back from the second button.
    // Leaving that one unchosen therefore means deleting.
    deleteFiles_ = new wxRadioButton(page, ID_DELETE_FILES, _("Delete HTML files after printing them"),
                                     wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    moveFiles_ = new wxRadioButton(page, ID_MOVE_FILES,
                                   _("Move files to the directory shown below after printing them"));
    deleteFiles_->SetValue(!setup_.MovePrinted);
    moveFiles_->SetValue(setup_.MovePrinted);
    sizer->Add(deleteFiles_, Bordered());
    sizer->Add(moveFiles_, Bordered());

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    dirMove_ = new wxTextCtrl(page, ID_DIR_MOVE, setup_.DirMove, wxDefaultPosition, wxSize(400, -1));
    row->Add(dirMove_, Bordered().Proportion(1).CenterVertical());
    browse_[4] = new wxButton(page, ID_BROWSE_MOVE, _("Browse"));
    row->Add(browse_[4], Bordered());
    sizer->Add(row, wxSizerFlags().Expand());
    sizer->Add(new wxStaticLine(page, wxID_STATIC), Bordered().Expand());

    auto* age = new wxBoxSizer(wxHORIZONTAL);
    age->Add(new wxStaticText(page, wxID_STATIC, _("Wait until a file has not changed for (ms)")),
             Bordered().CenterVertical());
    // The limits are those MinFileAgeMs accepts. A stored "abc" shows as 2000, and OK then writes
    // "2000" in its place.
    minFileAge_ = new wxSpinCtrl(page, ID_MIN_FILE_AGE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, 0, 3600000, setup_.MinFileAgeMs());
    age->Add(minFileAge_, Bordered().CenterVertical());
    sizer->Add(age);
    localFileAccess_ = new wxCheckBox(page, ID_LOCAL_FILE_ACCESS,
                                      _("Incoming documents may read files outside their folder"));
    // Ticked for exactly "any". OK writes either "any" or "folder", so another stored text turns
    // into "folder".
    localFileAccess_->SetValue(setup_.LocalFileAccessAny());
    sizer->Add(localFileAccess_, Bordered());

    page->SetSizer(sizer);
    notebook_->AddPage(page, _("Directory Monitor"));
}

void VelloxSettings::CreateHeadersPage()
{
    auto* page = new wxPanel(notebook_, ID_HEADERS_PAGE, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    // Adds a heading and a row of three editable boxes. The references to arrays of three make the
    // compiler refuse another length, and through `boxes` the new controls are stored straight
    // into headers_ or footers_.
    auto addCells = [&](const wxString& label, const int (&ids)[3], const wxString* (&values)[3],
                        wxComboBox* (&boxes)[3]) {
        sizer->Add(new wxStaticText(page, wxID_STATIC, label), Bordered().Center());
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (int i = 0; i < 3; ++i) {
            boxes[i] = new wxComboBox(page, ids[i], wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      WXSIZEOF(kCellChoices), kCellChoices);
            // Takes free text as well as the listed choices, so a stored "Page &P" is shown as it
            // is.
            boxes[i]->SetValue(*values[i]);
            row->Add(boxes[i], Bordered().Proportion(1));
        }
        sizer->Add(row, wxSizerFlags().Expand());
    };

    const int headerIds[3] = {ID_LEFT_HEADER, ID_CENTER_HEADER, ID_RIGHT_HEADER};
    const wxString* headerValues[3] = {&setup_.LeftHeader, &setup_.CenterHeader, &setup_.RightHeader};
    // A single & in a label marks a shortcut key, so it is doubled to be shown as one. The help
    // text below does the same for its codes.
    addCells(_("Left, Center && Right Headers"), headerIds, headerValues, headers_);
    printHeaders_ = new wxCheckBox(page, ID_PRINT_HEADERS, _("Print Headers"));
    printHeaders_->SetValue(setup_.PrintHeaders);
    sizer->Add(printHeaders_, Bordered().Center());

    const int footerIds[3] = {ID_LEFT_FOOTER, ID_CENTER_FOOTER, ID_RIGHT_FOOTER};
    const wxString* footerValues[3] = {&setup_.LeftFooter, &setup_.CenterFooter, &setup_.RightFooter};
    addCells(_("Left, Center && Right Footers"), footerIds, footerValues, footers_);
    printFooters_ = new wxCheckBox(page, ID_PRINT_FOOTERS, _("Print Footers"));
    printFooters_->SetValue(setup_.PrintFooters);
    sizer->Add(printFooters_, Bordered().Center());

    sizer->Add(new wxStaticLine(page, wxID_STATIC), Bordered().Expand());
    auto* help = new wxStaticText(page, wxID_STATIC,
                                _("You can select any of the predefined values or you can type your own "
                                  "text, including any of the following codes, to print specific "
                                  "information:\n"
                                  "    &&PT: Page Number with Total (Example: '3 of 5')\n"
                                  "    &&P: Page Number\n"
                                  "    &&D: Date\n"
                                  "    &&U: URL\n"
                                  "    &&T: Page Title"));
    // Its first line alone would make the dialog far wider than its other pages.
    help->Wrap(FromDIP(600));
    sizer->Add(help, Bordered());

    page->SetSizer(sizer);
    notebook_->AddPage(page, _("Headers && Footers"));
}

void VelloxSettings::OnInitDialog(wxInitDialogEvent& event)
{
    // Lets the toolkit's own initialisation of the dialog run as well; without it the event would
    // end here.
    event.Skip();
}

// Refills the controls for the printer now shown and leaves the record alone until OK. The
// previous tray, paper and two-sided choices are kept where the new printer offers them.
void VelloxSettings::OnPrinterChanged(wxCommandEvent&)
{
    const CatalogueView catalogue = LoadPrinter(catalogue_, CatalogueName(catalogue_, printer_->GetValue()));
    printerState_->SetLabel(catalogue.status);
    // Nothing below runs for such a printer, so the paper, tray, duplex and collate controls keep
    // what they held.
    if (!catalogue.loaded) {
        ui_.ShowMessage(_("Information about the selected printer cannot be retrieved!"), _("Message"));
        return;
    }

    // Read before Clear, which would lose it.
    const wxString previousTray = tray_->GetValue();
    tray_->Clear();
    tray_->Append(catalogue.trays);
    // A tray the new printer lacks falls back to "Default", which LoadPrinter put into the list,
    // so this second search succeeds.
    int tray = tray_->FindString(previousTray, true);
    if (tray == wxNOT_FOUND)
        tray = tray_->FindString(kDefaultPrinter, true);
    tray_->SetSelection(tray);

    const wxString previousPaper = paper_->GetValue();
    paper_->Clear();
    paper_->Append(catalogue.papers);
    // The whole description is compared, so the paper is kept only if size and name both agree.
    // Otherwise the new printer's initial paper is taken, or no selection if it has no papers.
    int paper = paper_->FindString(previousPaper, true);
    if (paper == wxNOT_FOUND && !catalogue.papers.empty())
        paper = catalogue.initialPaper;
    paper_->SetSelection(paper);

    // Saved because the box is emptied and refilled; it is put back only when the new printer can
    // print two-sided.
    const wxString duplexText = duplex_->GetValue();
    duplex_->Clear();
    FillDuplexChoices(duplex_, catalogue.duplexCapable);
    if (catalogue.duplexCapable == 1) {
        duplex_->Enable();
        duplex_->SetValue(duplexText);
    } else {
        duplex_->SetSelection(0);
        duplex_->Disable();
    }

    if (catalogue.collateCapable == 1) {
        // The value comes from the record, not the box, so the stored choice returns after a
        // printer in between that could not collate has cleared the box.
        collate_->SetValue(setup_.Collate);
        collate_->Enable();
    } else {
        collate_->SetValue(false);
        collate_->Disable();
    }
}

// The field's text serves as the starting folder. When the chooser is cancelled the field is not
// written.
void VelloxSettings::OnBrowse(wxTextCtrl* field)
{
    wxString path = field->GetValue();
    if (folderChooser_(this, _("Select Folder"), path))
        field->SetValue(path);
}

// Gives each stored key a function that reads its control as text in the stored form. A new row in
// the settings table needs an entry here too; without one, OnOk asserts in debug builds and
// otherwise passes over the setting.
void VelloxSettings::AttachControls()
{
    // The outer function captures the control's pointer now, and the one it returns reads the
    // value when called. The base class covers text fields and combo boxes alike.
    const auto text = [](wxTextEntry* entry) { return [entry] { return entry->GetValue(); }; };
    // The generic parameter accepts check boxes and radio buttons.
    const auto flag = [](auto* box) { return [box] { return FlagToText(box->GetValue()); }; };
    // Keys must be spelled as in the settings table, "RightFoother" included. Paper and tray are
    // read as the full entry shown, so a hand-written "a4" that matched is stored as " 210.00x
    // 297.00 mm  A4" after OK.
    readers_ = {
        {"Duplex", text(duplex_)},
        {"SelectedPrinter", text(printer_)},
        {"NumCopies", [this] { return wxString::Format("%d", copies_->GetValue()); }},
        {"Collate", flag(collate_)},
        {"PrintFileName", flag(fileName_)},
        {"VisiblePList", flag(visible_)},
        {"ConfigureEachJob", flag(configureEach_)},
        {"ShowFileListErrors", flag(listErrors_)},
        {"Margins_in_mm", flag(millimetres_)},
        {"LeftMargin", text(margins_[0])},
        {"RightMargin", text(margins_[2])},
        {"TopMargin", text(margins_[1])},
        {"BottomMargin", text(margins_[3])},
        {"DirMonitor", text(monitorDirs_[0])},
        {"DirMonitor2", text(monitorDirs_[1])},
        {"DirMonitor3", text(monitorDirs_[2])},
        {"DirMonitor4", text(monitorDirs_[3])},
        {"DirExt", text(dirExt_)},
        {"DirMove", text(dirMove_)},
        {"PrintIncoming", flag(printIncoming_)},
        {"MovePrinted", flag(moveFiles_)},
        {"LeftHeader", text(headers_[0])},
        {"CenterHeader", text(headers_[1])},
        {"RightHeader", text(headers_[2])},
        {"PrintHeaders", flag(printHeaders_)},
        {"LeftFooter", text(footers_[0])},
        {"CenterFooter", text(footers_[1])},
        {"RightFoother", text(footers_[2])},
        {"PrintFooters", flag(printFooters_)},
        {"Orientation", text(orientation_)},
        {"PaperSize", text(paper_)},
        {"PaperTray", text(tray_)},
        {"PdfOutputDir", text(pdfDir_)},
        {"JobTimeout", text(jobTimeout_)},
        {"TimerInterval", text(timerInterval_)},
        {"IgnoreResourceErrors", flag(ignoreResourceErrors_)},
        {"MinFileAge", [this] { return wxString::Format("%d", minFileAge_->GetValue()); }},
        {"LocalFileAccess", [this] { return wxString(localFileAccess_->GetValue() ? "any" : "folder"); }},
        {"ParallelJobs", [this] { return wxString::Format("%d", parallelJobs_->GetValue()); }},
    };
}

void VelloxSettings::OnOk(wxCommandEvent&)
{
    PrintSetup& s = setup_;
    for (const Setting& setting : Settings()) {
        const auto reader = readers_.find(setting.key);
        wxASSERT_MSG(reader != readers_.end(), setting.key);
        if (reader == readers_.end())
            continue;
        wxString value = reader->second();
        // A typed " 120" must become "120", because the number readers in PrintSetup accept digits
        // alone in most fields. Text fields keep their blanks: a paper description such as "
        // 210.00x 297.00 mm  A4" begins with one and would no longer match exactly.
        if (setting.kind == SettingKind::Number || setting.kind == SettingKind::Folder)
            value = WithoutLeadingBlanks(value);
        setting.Set(s, value);
    }
    // Done after the loop, when both flags hold their new values. Errors ticked without the
    // visible option are stored as false.
    s.ShowFileListErrors = s.ShowFileListErrors && s.VisiblePList;

    // The built-in PDF printer writes into the new folder from the next job on.
    spooler_.SetPdfOutputDir(s.PdfOutputDir);

    // Comes after the combined flag is settled, so the saved record is the one this run goes on
    // with.
    SaveConfiguration(s, s.ConfigFilePath, ui_);
    EndDialog(wxID_OK);
}

void VelloxSettings::OnCancel(wxCommandEvent&)
{
    // What was typed is dropped, because controls reach the record only through OnOk.
    EndDialog(wxID_CANCEL);
}
