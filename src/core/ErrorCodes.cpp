#include "core/ErrorCodes.h"

int LastErrorCode = 0;

wxString ErrorText(int code)
{
    static const char* const texts[] = {
        nullptr,
        "Cannot find configuration file",
        "Cannot find file",
        "Connection Refused",
        "Unknown Protocol",
        "Online File Not Found",
        "Unknown Host",
        "NET Interrupt",
        "NET Timeout",
        "Malformed URL",
        "Redirect Loop",
        "Unknown Socket Type",
        "NET Reset",
        "Document not Cached",
        "Port Access not Allowed",
        "Unknown Proxy Host",
        "Proxy Connection Refused",
        "Cannot Open Printer",
        "Error Getting Default Printer",
        "Some of the directories to be monitored for incoming files is incorrect.",
        "The directory where the files are to be moved after printed is incorrect.",
        "The File Extensions to monitor are incorrect.",
        "Cannot get Printer info",
        "Secure Connection Failed",
        "Print Job Refused by Spooler",
        "Cannot Write PDF",
        "Timed Out Waiting for Document or Spooler",
        "Printing Failed",
        "No Display Available",
        "Print Spooler Unreachable",
        "Document Load Failed",
    };
    const int count = int(sizeof texts / sizeof texts[0]);
    if (code < 1 || code >= count)
        return "Unexpected Error Code";
    return wxString::FromUTF8(texts[code]);
}
