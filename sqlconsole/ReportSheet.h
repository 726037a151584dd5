#pragma once

#include "ReportPages.h"

#include <QFont>
#include <QStringList>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextBlock;
class QTextDocument;

// Whether a line of the preview is bold, as the report's header is.
bool IsBoldLine(const QTextBlock &block);

// The preview's text as a sheet of cells, in pixels of the screen that shows it: every line split at
// its TABs into columns; a column as wide as the preview's tab stops make it, a column past the last
// stop as wide as its widest text and a blank. A cell wider than its column wraps within it.
class TReportSheet {
public:
  TReportSheet(const QTextDocument &document, const std::vector<int> &tabStops, QPaintDevice &screen);

  int LineCount() const { return int(FLines.size()); }
  // The leading lines that head every page: the bold lines at the top and the blank lines under them.
  int HeaderLines() const { return FHeaderLines; }
  const std::vector<qreal> &Widths() const { return FWidths; }
  qreal Width() const;
  qreal LineHeight() const { return FLineHeight; }
  qreal PointSize() const;
  int ScreenDpiX() const;
  int ScreenDpiY() const;

  // Narrows every column wider than the room to the room.
  void LimitWidths(qreal room);
  // How many printed lines a line takes in the columns of the band: as many as its tallest cell.
  int Height(int line, const TColumnBand &band) const;
  // Draws printed lines [from, to) of a line in the columns of the band, the first of them at top.
  void Draw(QPainter &painter, int line, const TColumnBand &band, int from, int to, qreal top) const;

private:
  struct TLine {
    QStringList Cells;
    bool Bold;
  };
  const QFont &FontOf(const TLine &line) const { return line.Bold ? FBold : FPlain; }
  qreal WrapWidth(int column) const;
  int CellHeight(const TLine &line, int column) const;

  QPaintDevice &FScreen;
  QFont FPlain;
  QFont FBold;
  qreal FLineHeight;
  std::vector<TLine> FLines;
  int FHeaderLines = 0;
  std::vector<qreal> FWidths;
};
