#pragma once
#include <functional>
#include <map>
#include <string>

#include <wx/dialog.h>
#include <wx/string.h>

#include "config/PrintSetup.h"
#include "config/PrinterCatalogue.h"

class Spooler;
class UserInterface;

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxNotebook;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

// The Printing Setup dialog: every setting of PrintSetup on four notebook pages, with the
// printers, papers and trays the printer catalogue reports. OK copies the controls back into the
// record and saves it to its configuration file; Cancel copies nothing.
//
// Creating the dialog may already change the record: an empty PaperSize takes the first paper of
// the shown printer, and Duplex becomes "No" when that printer cannot print two-sided.
class VelloxSettings : public wxDialog {
public:
    enum {
        ID_DIALOG = 10000,
        ID_NOTEBOOK = 10001,
        ID_OPTIONS_PAGE = 10002,
        ID_MARGINS_PAGE = 10003,
        ID_MONITOR_PAGE = 10004,
        ID_OK = 10005,
        ID_CANCEL = 10006,
        ID_HEADERS_PAGE = 10007,
        ID_LEFT_MARGIN = 10008,
        ID_PRINTER = 10011,
        ID_TOP_MARGIN = 10012,
        ID_COPIES = 10014,
        ID_RIGHT_MARGIN = 10016,
        ID_BOTTOM_MARGIN = 10017,
        ID_MARGINS_MM = 10018,
        ID_MARGINS_INCH = 10019,
        ID_DIR_MONITOR = 10020,
        ID_BROWSE1 = 10021,
        ID_PRINT_INCOMING = 10022,
        ID_DELETE_FILES = 10024,
        ID_MOVE_FILES = 10025,
        ID_DIR_MOVE = 10026,
        ID_BROWSE_MOVE = 10027,
        ID_PRINT_HEADERS = 10029,
        ID_PRINT_FOOTERS = 10030,
        ID_DUPLEX = 10031,
        ID_LEFT_HEADER = 10040,
        ID_CENTER_HEADER = 10041,
        ID_RIGHT_HEADER = 10042,
        ID_LEFT_FOOTER = 10043,
        ID_CENTER_FOOTER = 10044,
        ID_RIGHT_FOOTER = 10045,
        ID_ORIENTATION = 10046,
        ID_PAPER = 10047,
        ID_TRAY = 10048,
        ID_FILENAME = 10049,  // shared with the Collate check box
        ID_CONFIGURE_EACH = 10050,
        ID_BROWSE2 = 10050,
        ID_DIR_EXT = 10051,
        ID_BROWSE3 = 10051,
        ID_VISIBLE = 10052,
        ID_BROWSE4 = 10052,
        ID_LIST_ERRORS = 10053,
        ID_PDF_DIR = 10060,
        ID_BROWSE_PDF = 10061,
        ID_JOB_TIMEOUT = 10062,
        ID_TIMER_INTERVAL = 10063,
        ID_IGNORE_RESOURCE_ERRORS = 10064,
        ID_MIN_FILE_AGE = 10065,
        ID_LOCAL_FILE_ACCESS = 10066,
        ID_PARALLEL_JOBS = 10067,
    };

    // Shows a folder chooser with the given title; true and the chosen folder in `path` when the
    // user picked one, false when the user cancelled. `path` holds the field's current text on
    // entry.
    using FolderChooser = std::function<bool(wxWindow* parent, const wxString& title, wxString& path)>;
    // Replaces the dialog's folder chooser (tests answer it themselves); an empty chooser
    // restores the standard folder dialog.
    void SetFolderChooser(FolderChooser chooser);

    // The printers come from spooler; ui shows the dialog's messages. All must outlive the dialog.
    VelloxSettings(PrintSetup& setup, Spooler& spooler, UserInterface& ui);

    // The controls, for the code and tests that drive the dialog.
    wxNotebook* Notebook() const { return notebook_; }
    wxComboBox* PrinterBox() const { return printer_; }
    // The line under the printer box: what the shown printer is doing.
    wxStaticText* PrinterStateText() const { return printerState_; }
    wxComboBox* PaperBox() const { return paper_; }
    wxComboBox* TrayBox() const { return tray_; }
    wxComboBox* DuplexBox() const { return duplex_; }
    wxComboBox* OrientationBox() const { return orientation_; }
    wxSpinCtrl* CopiesSpin() const { return copies_; }
    wxCheckBox* CollateCheck() const { return collate_; }
    wxCheckBox* FileNameCheck() const { return fileName_; }
    wxCheckBox* ConfigureEachJobCheck() const { return configureEach_; }
    wxCheckBox* VisibleCheck() const { return visible_; }
    wxCheckBox* ListErrorsCheck() const { return listErrors_; }
    wxCheckBox* IgnoreResourceErrorsCheck() const { return ignoreResourceErrors_; }
    wxTextCtrl* PdfDirField() const { return pdfDir_; }
    wxTextCtrl* JobTimeoutField() const { return jobTimeout_; }
    wxTextCtrl* TimerIntervalField() const { return timerInterval_; }
    // 0 left, 1 top, 2 right, 3 bottom.
    wxTextCtrl* MarginField(int index) const { return margins_[index]; }
    wxRadioButton* MillimetresRadio() const { return millimetres_; }
    wxRadioButton* InchesRadio() const { return inches_; }
    // 0 to 3: DirMonitor to DirMonitor4.
    wxTextCtrl* MonitorDirField(int index) const { return monitorDirs_[index]; }
    wxTextCtrl* DirExtField() const { return dirExt_; }
    wxCheckBox* PrintIncomingCheck() const { return printIncoming_; }
    wxSpinCtrl* MinFileAgeSpin() const { return minFileAge_; }
    wxSpinCtrl* ParallelJobsSpin() const { return parallelJobs_; }
    wxCheckBox* LocalFileAccessCheck() const { return localFileAccess_; }
    wxRadioButton* DeleteFilesRadio() const { return deleteFiles_; }
    wxRadioButton* MoveFilesRadio() const { return moveFiles_; }
    wxTextCtrl* DirMoveField() const { return dirMove_; }
    // 0 to 3: the monitored directories; 4: the move directory; 5: the PDF printer folder.
    wxButton* BrowseButton(int index) const { return browse_[index]; }
    // 0 left, 1 centre, 2 right.
    wxComboBox* HeaderBox(int index) const { return headers_[index]; }
    wxComboBox* FooterBox(int index) const { return footers_[index]; }
    wxCheckBox* PrintHeadersCheck() const { return printHeaders_; }
    wxCheckBox* PrintFootersCheck() const { return printFooters_; }
    wxButton* OkButton() const { return ok_; }
    wxButton* CancelButton() const { return cancel_; }

private:
    void CreateOptionsPage(const wxArrayString& printers, const wxArrayString& papers,
                           const wxArrayString& trays, int duplexCapable, int collateCapable);
    void CreateMarginsPage();
    void CreateMonitorPage();
    void CreateHeadersPage();

    // Names the control each stored setting is taken from when OK is pressed.
    void AttachControls();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnPrinterChanged(wxCommandEvent& event);
    void OnBrowse(wxTextCtrl* field);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    PrintSetup& setup_;
    Spooler& spooler_;
    UserInterface& ui_;
    PrinterCatalogue catalogue_;
    FolderChooser folderChooser_;
    // Stored key -> the control's value as stored text.
    std::map<std::string, std::function<wxString()>> readers_;

    wxNotebook* notebook_ = nullptr;
    wxComboBox* printer_ = nullptr;
    wxStaticText* printerState_ = nullptr;
    wxComboBox* paper_ = nullptr;
    wxComboBox* tray_ = nullptr;
    wxComboBox* duplex_ = nullptr;
    wxComboBox* orientation_ = nullptr;
    wxSpinCtrl* copies_ = nullptr;
    wxCheckBox* collate_ = nullptr;
    wxCheckBox* fileName_ = nullptr;
    wxCheckBox* configureEach_ = nullptr;
    wxCheckBox* visible_ = nullptr;
    wxCheckBox* listErrors_ = nullptr;
    wxCheckBox* ignoreResourceErrors_ = nullptr;
    wxTextCtrl* pdfDir_ = nullptr;
    wxTextCtrl* jobTimeout_ = nullptr;
    wxTextCtrl* timerInterval_ = nullptr;
    wxTextCtrl* margins_[4] = {};
    wxRadioButton* millimetres_ = nullptr;
    wxRadioButton* inches_ = nullptr;
    wxTextCtrl* monitorDirs_[4] = {};
    wxTextCtrl* dirExt_ = nullptr;
    wxCheckBox* printIncoming_ = nullptr;
    wxRadioButton* deleteFiles_ = nullptr;
    wxRadioButton* moveFiles_ = nullptr;
    wxTextCtrl* dirMove_ = nullptr;
    wxSpinCtrl* minFileAge_ = nullptr;
    wxSpinCtrl* parallelJobs_ = nullptr;
    wxCheckBox* localFileAccess_ = nullptr;
    wxButton* browse_[6] = {};
    wxComboBox* headers_[3] = {};
    wxComboBox* footers_[3] = {};
    wxCheckBox* printHeaders_ = nullptr;
    wxCheckBox* printFooters_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* cancel_ = nullptr;

    wxDECLARE_CLASS(VelloxSettings);
    wxDECLARE_EVENT_TABLE();
};
