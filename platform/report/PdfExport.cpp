/*
 * Draws a prepared report into a PDF held in memory, then returns the bytes or writes them to a
 * file. Both exports go through Render, which shows the report to the watcher, sets up the writer
 * and its XMP metadata, draws each page with one TPageRenderer and, once the writer has finished,
 * appends the information dictionary. One timestamp serves the metadata and the dictionary, so
 * that their dates come from the same moment.
 */
#include "platform/report/PdfExport.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include "platform/report/OutputWatcher.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportError.h"
#include "platform/report/detail/GuiApplication.h"
#include "platform/report/detail/QtFont.h"
#include "platform/rtl/FileReplace.h"

namespace report {

namespace {

// The page exactly as prepared: a PDF takes any size.
QPageLayout PdfLayoutOf(const TPreparedPage& page) {
  // QPageSize takes the portrait size and the layout turns it: a 297 x 210 page is passed as 210 x
  // 297 with Landscape. Passing the wide size with Landscape would turn it back to upright.
  const bool landscape = page.Width > page.Height;
  const QSizeF portrait = landscape ? QSizeF(page.Height, page.Width) : QSizeF(page.Width, page.Height);
  return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QString XmlEscaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QByteArray XmpMetadata(const TDocumentInfo& info, const QDateTime& now) {
  const QString date = now.toString(Qt::ISODate);
  auto alt = [](const char* tag, const std::string& v) -> QString {
    if (v.empty()) return {};
    // Tag and text go in through a single arg call, so a %1 inside the text is not taken for a
    // placeholder.
    return QString("<%1><rdf:Alt><rdf:li xml:lang='x-default'>%2</rdf:li></rdf:Alt></%1>\n").arg(tag, XmlEscaped(v));
  };
  auto plain = [](const char* tag, const std::string& v) -> QString {
    if (v.empty()) return {};
    return QString("<%1>%2</%1>\n").arg(tag, XmlEscaped(v));
  };
  QString xmp;
  xmp += "<?xpacket begin='" + QString(QChar(0xFEFF)) + "' id='W5M0MpCehiHzreSzNTczkc9d'?>\n";
  xmp += "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n";
  xmp += "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
         " xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n";
  xmp += alt("dc:title", info.Title);
  if (!info.Author.empty()) xmp += "<dc:creator><rdf:Seq><rdf:li>" + XmlEscaped(info.Author) + "</rdf:li></rdf:Seq></dc:creator>\n";
  xmp += alt("dc:description", info.Subject);
  xmp += plain("pdf:Keywords", info.Keywords);
  xmp += plain("pdf:Producer", info.Producer);
  xmp += plain("xmp:CreatorTool", info.Creator);
  xmp += "<xmp:CreateDate>" + date + "</xmp:CreateDate>\n<xmp:ModifyDate>" + date + "</xmp:ModifyDate>\n";
  xmp += "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>";
  return xmp.toUtf8();
}

// A PDF text string in UTF-16BE with its byte-order mark, as hex.
QByteArray PdfText(const std::string& text) {
  QByteArray hex = "<FEFF";
  // Four hex digits per UTF-16 unit: "é" becomes 00E9. A character beyond the basic plane takes
  // two units, its surrogate pair.
  for (const QChar c : QString::fromStdString(text)) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  return hex + ">";
}

// Qt's writer sets only title and creator in the information dictionary; the
// other properties go in through an incremental update (a new dictionary, a
// one-entry cross-reference section and a trailer pointing back), which
// every reader applies over the original.
void AppendInformation(QByteArray& pdf, const TDocumentInfo& info, const QDateTime& now) {
  // Searches from the end, because the last trailer and startxref are the ones in force.
  const qsizetype startxref = pdf.lastIndexOf("startxref");
  const qsizetype trailer = pdf.lastIndexOf("trailer");
  if (startxref < 0 || trailer < 0 || trailer > startxref) {
    throw EReportError("PDF gerado sem o trailer esperado");
  }
  const QString tail = QString::fromLatin1(pdf.mid(trailer, startxref - trailer));
  const QString after = QString::fromLatin1(pdf.mid(startxref));
  const auto size = QRegularExpression(R"(/Size\s+(\d+))").match(tail);
  const auto root = QRegularExpression(R"(/Root\s+(\d+\s+\d+\s+R))").match(tail);
  // The ID is optional: it is copied to the new trailer when present, while a missing size, root
  // or startxref stops the export.
  const auto id = QRegularExpression(R"(/ID\s*(\[[^\]]*\]))").match(tail);
  const auto previous = QRegularExpression(R"(startxref\s+(\d+))").match(after);
  if (!size.hasMatch() || !root.hasMatch() || !previous.hasMatch()) {
    throw EReportError("PDF gerado sem o trailer esperado");
  }
  // /Size is one more than the highest object number, so it is also the first free number. With
  // /Size 25 the dictionary becomes object 25 and the new trailer says 26.
  const int object = size.captured(1).toInt();
  const QByteArray date = "(D:" + now.toString("yyyyMMddHHmmss").toLatin1() + ")";

  if (!pdf.endsWith('\n')) pdf += '\n';
  // Cross-reference offsets count bytes from the start of the file, so this is taken after the
  // line break is added.
  const qsizetype offset = pdf.size();
  QByteArray update = QByteArray::number(object) + " 0 obj\n<<";
  const std::pair<const char*, const std::string*> entries[] = {
      {"Title", &info.Title},       {"Author", &info.Author},   {"Subject", &info.Subject},
      {"Keywords", &info.Keywords}, {"Creator", &info.Creator}, {"Producer", &info.Producer}};
  for (const auto& [key, value] : entries) {
    if (!value->empty()) update += QByteArray(" /") + key + " " + PdfText(*value);
  }
  update += " /CreationDate " + date + " /ModDate " + date + " >>\nendobj\n";
  // The cross-reference section follows the object directly: an object of 300 bytes at offset 1000
  // puts it at 1300.
  const qsizetype xref = offset + update.size();
  // The format wants entries of exactly 20 bytes, so the ten-digit padding and the space before
  // the line break must stay.
  update += "xref\n" + QByteArray::number(object) + " 1\n" +
            QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  // /Prev holds the former startxref value, through which readers still find the original objects.
  update += "trailer\n<< /Size " + QByteArray::number(object + 1) + " /Root " + root.captured(1).toLatin1() +
            " /Info " + QByteArray::number(object) + " 0 R /Prev " + previous.captured(1).toLatin1();
  if (id.hasMatch()) update += " /ID " + id.captured(1).toLatin1();
  update += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  pdf += update;
}

QByteArray Render(const TPreparedReport& report) {
  // Checked before anything else, as the first page's layout is needed to start the document.
  if (report.Pages.empty()) throw EReportError("O relatório não tem páginas");
  detail::WatchOutput(report);
  detail::EnsureGuiApplication();
  const QDateTime now = QDateTime::currentDateTime();
  QByteArray bytes;
  {
    // The inner scope destroys the painter, the writer and the buffer, in that order, before the
    // bytes are changed below.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(static_cast<int>(detail::kLayoutDpi));
    writer.setTitle(QString::fromStdString(report.Info.Title));
    writer.setCreator(QString::fromStdString(report.Info.Creator));
    writer.setDocumentXmpMetadata(XmpMetadata(report.Info, now));
    // Set before the painter begins, because beginning opens the first page.
    writer.setPageLayout(PdfLayoutOf(report.Pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) throw EReportError("Não foi possível iniciar o PDF");
    TPageRenderer renderer;
    for (std::size_t i = 0; i < report.Pages.size(); ++i) {
      if (i > 0) {
        // The new layout applies to the page that newPage opens, so it has to come first; this
        // lets pages of different sizes share a document.
        writer.setPageLayout(PdfLayoutOf(report.Pages[i]));
        writer.newPage();
      }
      renderer.Draw(painter, report.Pages[i]);
    }
    // Ending the painter completes the document, including the trailer that AppendInformation
    // looks for.
    painter.end();
  }
  AppendInformation(bytes, report.Info, now);
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> ExportPdfToBytes(const TPreparedReport& report) {
  const QByteArray bytes = Render(report);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void ExportPdf(const TPreparedReport& report, const std::string& fileName) {
  // The whole document is rendered before the file is touched, so an error while drawing leaves an
  // existing file as it was.
  const QByteArray bytes = Render(report);
  try {
    rtl::ReplaceFile(fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const std::runtime_error& e) {
    // Keeps the message but changes the type, so that callers can handle a failed write as a
    // report error.
    throw EReportError(e.what());
  }
}

}  // namespace report
