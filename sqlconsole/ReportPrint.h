#pragma once

#include <vector>

class QPaintDevice;
class QPrinter;
class QTextDocument;

// Prints the preview's text, laid out as the screen shows it, between margins of 2 cm: at the screen's
// size while it fits the page's width, scaled down until it fits, but never to text under the legible
// size; columns that still do not fit go on further pages across, each page under the report's header,
// and a cell wider than a page wraps (see ReportPages.h for the order of the pages). A PDF file is
// written whole or not at all. Raises EInOutError, in Polish, when neither a printer nor a file is
// named, or when the file or the printer cannot be written.
void PrintReport(const QTextDocument &document, const std::vector<int> &tabStops, QPaintDevice &screen,
                 QPrinter &printer);
