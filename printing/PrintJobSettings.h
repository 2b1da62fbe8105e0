// PrintJobSettings: one print job, of graphs or of tables, as the print
// command hands it to its driver through a job file (INI text, sections
// "Main", "Analysis" and "Print"). Counts and graph numbers are 32-bit.
#pragma once

#include "printing/PageArea.h"

#include <QString>

struct PrintJobSettings {
    QString Site;                 // "Main"/"Site": left empty by the print commands
    QString Zone;                 // "Main"/"Zone": read back lower case, cut before its last "."
    bool ZoneStatus = false;      // "Main"/"ZoneStatus": "Current" / "Altered"
    QString Header;               // "Analysis"/"Header": heading text at the top right
    QString Description;          // "Print"/"Description": page title of graph pages
    QString Sender;               // "Print"/"Sender": left empty by the print commands
    QString OriginalDataFile;     // "Print"/"OriginalDataFile": the file being printed
    QString TempDataFile;         // "Print"/"TempDataFile": the private copy the driver reads
    int Copies = 0;               // "Print"/"Copies"
    int PageCount = 0;            // "Print"/"PageCount": pages of one copy
    int Orientation = 0;          // "Print"/"Orientation": 0 portrait, 1 landscape
    bool PageNumbers = false;     // "Print"/"PageNumbers"
    int PagePosition = 0;         // "Print"/"PagePosition": 0-5, bottom left .. top center
    QString Font;                 // "Print"/"Font": printer font
    double FontSize = 0;          // "Print"/"FontSize": points
    int StartNumber = 0;          // "Print"/"StartNumber": number of the first page
    PageMargins PortraitMargins;  // "Print"/"PortraitMargins": inches
    PageMargins LandscapeMargins; // "Print"/"LandscapeMargins": inches
    bool Color = false;           // "Print"/"Color": print in colour
    int PrintSingle = 0; // "Print"/"PrintSingle": the one graph or table, 0 the chosen ones
    QString SELFileName; // "Print"/"SELFileName": selection list file, "" for all
};
