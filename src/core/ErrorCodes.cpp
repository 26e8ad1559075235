/*
 * Holds one table of error numbers and derives two kinds of text from it. ErrorText uses a number
 * as an index into the table and gives the fixed English wording, which no translation touches.
 * ExitStatusHelp walks the table from row 0 on and prints the meanings, translated at the time of
 * the call and wrapped by hand. Both depend on each row standing at the position equal to its
 * code.
 */
#include "core/ErrorCodes.h"

#include <wx/translation.h>

// Set by constant initialisation, so it already reads 0 while the constructors of other global
// objects run.
int LastErrorCode = 0;

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<ErrorEntry>& ErrorTable()
{
    // Row N must carry code N: a skipped number or a row inserted in the middle would make
    // ErrorText give the wrong text for the codes after it. wxTRANSLATE only marks a literal for
    // the message catalogue and leaves it in English, so building the table before a language is
    // chosen does no harm.
    static const std::vector<ErrorEntry> table = {
        {0, "", wxTRANSLATE("every document reached the spooler (or the informational run found nothing wrong)")},
        {1, "Cannot find configuration file",
         wxTRANSLATE("a printer's device settings cannot be obtained in a silent run (the run ends at once, with a line on standard error)")},
        {2, "Cannot find file",
         wxTRANSLATE("a file to print is missing, is a directory or cannot be read, a list is missing or empty, or the page came back as \"404 Not Found\"")},
        {3, "Connection Refused", wxTRANSLATE("the web server refused the connection")},
        {4, "Unknown Protocol", wxTRANSLATE("the address's scheme is not known")},
        {5, "Online File Not Found", wxTRANSLATE("the online file was not found")},
        {6, "Unknown Host", wxTRANSLATE("the host name of the address cannot be resolved")},
        {7, "NET Interrupt", wxTRANSLATE("the connection broke off")},
        {8, "NET Timeout", wxTRANSLATE("the network timed out")},
        {9, "Malformed URL", wxTRANSLATE("the address cannot be read")},
        {10, "Redirect Loop", wxTRANSLATE("the server redirects without end")},
        {11, "Unknown Socket Type", wxTRANSLATE("the connection's socket type is not known")},
        {12, "NET Reset", wxTRANSLATE("the connection was reset")},
        {13, "Document not Cached", wxTRANSLATE("the document is not in the cache")},
        {14, "Port Access not Allowed", wxTRANSLATE("the address names a port web pages may not use")},
        {15, "Unknown Proxy Host", wxTRANSLATE("the proxy's host name cannot be resolved")},
        {16, "Proxy Connection Refused", wxTRANSLATE("the proxy refused the connection")},
        {17, "Cannot Open Printer", wxTRANSLATE("the printer does not exist or cannot be prepared")},
        {18, "Error Getting Default Printer", wxTRANSLATE("\"Default\" was asked for and there is no default printer")},
        {19, "Some of the directories to be monitored for incoming files is incorrect.",
         wxTRANSLATE("a monitored directory does not exist (logged); a --monitor run that names none ends with it at its start")},
        {20, "The directory where the files are to be moved after printed is incorrect.",
         wxTRANSLATE("the directory printed files are moved to does not exist (logged; ends a --monitor run at its start)")},
        {21, "The File Extensions to monitor are incorrect.",
         wxTRANSLATE("the patterns of incoming files are wrong (logged; ends a --monitor run at its start)")},
        {22, "Cannot get Printer info", wxTRANSLATE("the printer's papers and trays cannot be had")},
        {23, "Secure Connection Failed", wxTRANSLATE("a TLS failure (a bad certificate, for instance)")},
        {24, "Print Job Refused by Spooler", wxTRANSLATE("the spooler did not accept the job (a queue that rejects jobs)")},
        {25, "Cannot Write PDF", wxTRANSLATE("the PDF of the document could not be written")},
        {26, "Timed Out Waiting for Document or Spooler",
         wxTRANSLATE("the document did not load, or its job did not reach the spooler, within JobTimeout seconds")},
        {27, "Printing Failed", wxTRANSLATE("the web engine could not print the document")},
        {28, "No Display Available", wxTRANSLATE("no usable display and no Xvfb installed")},
        {29, "Print Spooler Unreachable", wxTRANSLATE("the print spooler (CUPS) cannot be reached")},
        {30, "Document Load Failed", wxTRANSLATE("the document failed to load for another reason")},
        {31, "Invalid command line", wxTRANSLATE("an unknown --option, or an option without its argument")},
        {32, "Interrupted", wxTRANSLATE("a single-file or list run was ended by a signal (the status is then 128 + the signal's number)")},
        {33, "Configuration has problems", wxTRANSLATE("--check-config found at least one problem")},
        {34, "Resident Engine Not Started", wxTRANSLATE("--serve found no usable XDG_RUNTIME_DIR, or the user's resident engine runs already")},
        {35, "Handed-over Job Lost", wxTRANSLATE("the resident engine ended after it was let submit the job: the job may have reached the spooler and is not printed again")},
    };
    return table;
}

wxString ErrorText(int code)
{
    const auto& table = ErrorTable();
    // Row 0 has an empty text, so 0 is answered like an unknown number. Testing for values below 1
    // first also keeps a negative code from becoming a huge index in the cast below.
    if (code < 1 || code >= int(table.size()))
        return "Unexpected Error Code";
    return wxString::FromUTF8(table[size_t(code)].text);
}

wxString ExitStatusHelp()
{
    // The indent equals the width of the "  %2d  " prefix (2 + 2 + 2), so continuation lines start
    // under the first word of the meaning. A three-digit code would break that match.
    const size_t width = 79, indent = 6;
    wxString out;
    for (const ErrorEntry& e : ErrorTable()) {
        wxString line = wxString::Format("  %2d  ", e.code);
        // The lookup happens on each call, so the help follows the language in force at that
        // moment.
        const wxString meaning = wxGetTranslation(wxString::FromUTF8(e.meaning));
        size_t column = indent;
        size_t start = 0;
        while (start < meaning.length()) {
            size_t end = meaning.find(' ', start);
            // The last word has no space after it. Left at npos, end + 1 would wrap round to 0 and
            // the loop would start over without end.
            if (end == wxString::npos)
                end = meaning.length();
            const wxString word = meaning.Mid(start, end - start);
            // The 1 is the space before the word: at column 70 a word of 8 letters ends exactly at
            // 79 and stays, one of 9 moves down. With column still at the indent nothing has been
            // written on this line, so a word too long for any line is put there whole instead of
            // causing endless breaks.
            if (column > indent && column + 1 + word.length() > width) {
                line += "\n" + wxString(' ', indent);
                column = indent;
            } else if (column > indent) {
                line += " ";
                ++column;
            }
            line += word;
            // Counts characters, not UTF-8 bytes, so an accented letter in a translation takes one
            // column.
            column += word.length();
            start = end + 1;
        }
        out += line + "\n";
    }
    return out;
}
