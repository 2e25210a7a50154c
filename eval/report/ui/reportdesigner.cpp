/*
 * A modal editor for one report template: it builds the tool bars, a data tree, a scrolling page
 * canvas and a property panel around a single DesignDocument, and each tool bar action or canvas
 * and tree signal becomes a call on that document. The document's changed signal drives the window
 * title, the undo and redo buttons and the page list. Clipboard contents live in m_clip as the
 * text that copySelection returns. Before saving, previewing or closing, commitEdits drops the
 * focus so a field still being typed in reaches the document. Window geometry, zoom and grid are
 * read from the wrapper's settings file in the constructor and written back only once a close has
 * been allowed.
 */
#include "reportdesigner.h"

#include "datatree.h"
#include "designcanvas.h"
#include "propertypanel.h"
#include "reportpreview.h"
#include "vxlib_fr4.h"
#include "vxlib_notify.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Settings group shared by the constructor and storeState, so both read and write the same keys.
const char* const Group = "Designer";
}

ReportDesigner::ReportDesigner(TVxFr4& wrapper, const ReportTemplate& tmpl, const QString& path,
                               QWidget* parent)
    : QDialog(parent), m_wrapper(wrapper)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_doc.setTemplate(tmpl, path);
    build();
    // m_tree only exists after build(), so it can be filled only from here on.
    m_tree->fill(wrapper.context());
    connect(&m_doc, &DesignDocument::changed, this, &ReportDesigner::updateTitle);
    updateTitle();
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1400, 900);
    // The 90 % size applies first; restoreGeometry then replaces it when a geometry was stored, so
    // only a first run keeps this default.
    resize(screen.width() * 9 / 10, screen.height() * 9 / 10);
    QSettings s(wrapper.settingsFile(), QSettings::IniFormat);
    s.beginGroup(Group);
    restoreGeometry(s.value("Geometry").toByteArray());
    if (s.contains("Zoom"))
        m_canvas->setZoom(s.value("Zoom").toDouble());
    else // first time: the whole page width in view, once the window has its size
        QTimer::singleShot(0, this, &ReportDesigner::fitPageWidth);
    // With no stored value the grid defaults to 1.0, that is on.
    m_doc.setGrid(s.value("Raster", 1.0).toDouble());
    // Overrides the checked state set in build(). setChecked does not emit triggered, so the
    // action's slot does not run and the grid value just read stays as it is.
    m_gridAction->setChecked(m_doc.grid() > 0);
}

void ReportDesigner::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Two rows, so nothing hides behind the overflow arrow on a 1280-pixel screen.
    QToolBar* bar = new QToolBar(this);
    layout->addWidget(bar);
    // Captures bar by reference, so once bar is reassigned below, every later action goes onto the
    // second tool bar. The slot may take the triggered flag (as the grid action does) or nothing.
    auto action = [&](const QString& text, auto slot, const QKeySequence& key = {}) {
        QAction* a = bar->addAction(text, this, slot);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    action(
        QStringLiteral("Speichern"), [this] { save(); }, QKeySequence::Save);
    action(
        QStringLiteral("Vorschau"), [this] { preview(); }, Qt::Key_F5);
    bar->addSeparator();
    QAction* undo = action(
        QStringLiteral("Rückgängig"), [this] { m_doc.undo(); }, QKeySequence::Undo);
    QAction* redo = action(
        QStringLiteral("Wiederholen"), [this] { m_doc.redo(); }, QKeySequence::Redo);
    // Undo and redo follow the document's history on every change; both start disabled until the
    // first change.
    connect(&m_doc, &DesignDocument::changed, this, [=] {
        undo->setEnabled(m_doc.canUndo());
        redo->setEnabled(m_doc.canRedo());
    });
    undo->setEnabled(false);
    redo->setEnabled(false);
    action(
        QStringLiteral("Ausschneiden"), [this] { m_doc.cutSelection(m_clip); }, QKeySequence::Cut);
    action(
        QStringLiteral("Kopieren"), [this] { m_clip = m_doc.copySelection(); }, QKeySequence::Copy);
    action(
        QStringLiteral("Einfügen"),
        [this] {
            // Pastes into the selected band, or into band 0 when no band is selected.
            const int band = m_doc.selectedBand() >= 0 ? m_doc.selectedBand() : 0;
            m_doc.paste(m_clip, band);
        },
        QKeySequence::Paste);
    action(QStringLiteral("Löschen"), [this] { m_doc.deleteSelection(); });
    bar->addSeparator();
    auto tool = [&](const QString& text, ReportObjectKind kind) {
        action(text, [this, kind] { m_canvas->setTool(kind); });
    };
    tool(QStringLiteral("Text"), ReportObjectKind::Text);
    tool(QStringLiteral("Linie"), ReportObjectKind::Line);
    tool(QStringLiteral("Rechteck"), ReportObjectKind::Rect);
    action(QStringLiteral("Bild…"), [this] { addPicture(); });
    tool(QStringLiteral("Diagramm"), ReportObjectKind::Chart);
    bar->addSeparator();

    bar = new QToolBar(this);
    layout->addWidget(bar);
    auto* bands = new QMenu(this);
    for (const ReportBandKind k : allBandKinds()) {
        const QString name = k == ReportBandKind::MasterData
                                 ? bandKindCaption(k) + QStringLiteral(" (PrintMessdaten)")
                                 : bandKindCaption(k);
        // Only a MasterData band is created with the name PrintMessdaten; every other kind gets an
        // empty name.
        bands->addAction(name, this, [this, k] {
            m_doc.addBand(k, k == ReportBandKind::MasterData ? QStringLiteral("PrintMessdaten")
                                                             : QString());
        });
    }
    auto* bandButton = new QToolButton(this);
    bandButton->setText(QStringLiteral("Bereich +"));
    bandButton->setMenu(bands);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    action(QStringLiteral("Bereich −"), [this] {
        const int band = m_doc.selectedBand();
        if (band < 0)
            return;
        // Removing a band with objects needs confirmation; an empty band is removed without
        // asking.
        const int objects = int(m_doc.page().bands[band].objects.size());
        if (objects > 0 &&
            !AskNoYes(QStringLiteral("Der Bereich enthält %1 Objekt(e). Trotzdem entfernen?")
                          .arg(objects),
                      QStringLiteral("Bereich entfernen")))
            return;
        m_doc.removeBand(band);
    });
    auto* align = new QMenu(this);
    using A = DesignDocument::Align;
    for (const auto& [a, name] :
         QList<std::pair<A, QString>>{{A::Left, QStringLiteral("links")},
                                      {A::Right, QStringLiteral("rechts")},
                                      {A::HCenter, QStringLiteral("waagerecht mittig")},
                                      {A::Top, QStringLiteral("oben")},
                                      {A::Bottom, QStringLiteral("unten")},
                                      {A::VCenter, QStringLiteral("senkrecht mittig")}}) {
        // A structured binding cannot be captured by a lambda before C++20, so the value is copied
        // into a plain variable first.
        const A how = a;
        align->addAction(QStringLiteral("Ausrichten ") + name, this,
                         [this, how] { m_doc.alignSelection(how); });
    }
    align->addSeparator();
    align->addAction(QStringLiteral("Gleiche Breite"), this,
                     [this] { m_doc.sameSizeSelection(true, false); });
    align->addAction(QStringLiteral("Gleiche Höhe"), this,
                     [this] { m_doc.sameSizeSelection(false, true); });
    align->addAction(QStringLiteral("Gleiche Größe"), this,
                     [this] { m_doc.sameSizeSelection(true, true); });
    auto* alignButton = new QToolButton(this);
    alignButton->setText(QStringLiteral("Ausrichten"));
    alignButton->setMenu(align);
    alignButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(alignButton);
    bar->addSeparator();
    // Template pages: each starts a new printed page.
    auto* pages = new QComboBox(this);
    bar->addWidget(pages);
    // Rebuilt after every document change, so page count and current page stay right after pages
    // are added or removed. The blocker keeps clear and addItem from sending the combo's signals
    // while it is refilled.
    auto fillPages = [this, pages] {
        const QSignalBlocker block(pages);
        pages->clear();
        for (int i = 0; i < m_doc.tmpl().pages.size(); ++i)
            pages->addItem(
                QStringLiteral("Seite %1 von %2").arg(i + 1).arg(m_doc.tmpl().pages.size()));
        pages->setCurrentIndex(m_doc.pageIndex());
    };
    connect(&m_doc, &DesignDocument::changed, this, fillPages);
    connect(pages, &QComboBox::activated, this, [this](int i) { m_doc.setPageIndex(i); });
    fillPages();
    action(QStringLiteral("Seite +"), [this] { m_doc.addPage(); });
    action(QStringLiteral("Seite −"), [this] {
        // The last remaining page cannot be removed; with two or more pages the operator must
        // confirm.
        if (m_doc.tmpl().pages.size() > 1 &&
            AskNoYes(QStringLiteral("Seite %1 mit allen Bereichen entfernen?")
                         .arg(m_doc.pageIndex() + 1),
                     QStringLiteral("Seite entfernen")))
            m_doc.removePage();
    });
    bar->addSeparator();
    // Zoom steps by a factor of 1.25 each way, so one step out undoes one step in.
    action(
        QStringLiteral("−"), [this] { m_canvas->setZoom(m_canvas->zoom() / 1.25); },
        QKeySequence::ZoomOut);
    action(
        QStringLiteral("+"), [this] { m_canvas->setZoom(m_canvas->zoom() * 1.25); },
        QKeySequence::ZoomIn);
    action(QStringLiteral("Seitenbreite"), [this] { fitPageWidth(); });
    QAction* grid = m_gridAction =
        action(QStringLiteral("Raster"), [this](bool on) { m_doc.setGrid(on ? 1.0 : 0.0); });
    grid->setCheckable(true);
    grid->setChecked(true);
    grid->setToolTip(QStringLiteral("Am 1-mm-Raster ausrichten"));

    auto* split = new QSplitter(this);
    m_tree = new DataTree(split);
    m_scroll = new QScrollArea(split);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_canvas = new DesignCanvas(m_doc);
    m_scroll->setWidget(m_canvas);
    m_panel = new PropertyPanel(m_doc, split);
    // Only the canvas column takes extra width when the window grows; the data tree and the panel
    // keep their size.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({220, 820, 440});
    layout->addWidget(split, 1);
    connect(m_tree, &DataTree::insertRequested, this, [this](const QString& e) {
        // An expression from the data tree goes into the text being edited when there is one.
        // Otherwise it becomes a new text object at the band's origin, but only when that band
        // exists, which is not the case on a page without bands.
        if (!m_panel->insertIntoText(e)) {
            const int band = m_doc.selectedBand() >= 0 ? m_doc.selectedBand() : 0;
            if (band < m_doc.page().bands.size())
                m_doc.addText(band, QPointF(0, 0), e);
        }
    });
    connect(m_canvas, &DesignCanvas::editRequested, this, [this](const ObjectRef& ref) {
        // Selecting first makes the property panel show this object, so focusText lands on its
        // text.
        m_doc.select({ref});
        m_panel->focusText();
    });
}

void ReportDesigner::fitPageWidth()
{
    // The scroll area's viewport minus an 8-pixel margin. fitPageWidth treats pxPerMm as already
    // scaled by the zoom, so dividing by the zoom gives the page width in pixels at 100 %.
    const double available = m_scroll->viewport()->width() - 8;
    const double atOne = m_doc.page().width() * m_canvas->pxPerMm() / m_canvas->zoom();
    // Example: 800 pixels available and a page of 1000 pixels at 100 % gives zoom 0.8; a page of
    // 600 pixels would give 1.33, capped at 1.0. A viewport of 50 pixels or less, as before the
    // first layout, leaves the zoom alone.
    if (available > 50 && atOne > 0)
        m_canvas->setZoom(qMin(1.0, available / atOne));
}

void ReportDesigner::addPicture()
{
    const int band = m_doc.selectedBand() >= 0 ? m_doc.selectedBand() : 0;
    // Band 0 is used when nothing is selected, so a page without any band cannot take a picture.
    if (band >= m_doc.page().bands.size()) {
        QMessageBox::information(this, QStringLiteral("Bild"),
                                 QStringLiteral("Bitte zuerst einen Bereich anlegen."));
        return;
    }
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Bild einfügen"), QString(),
                                     QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (file.isEmpty())
        return;
    QImageReader reader(file);
    // The size comes from the file header before the image is decoded, and is what decides below
    // whether to scale.
    const QSize size = reader.size();
    QImage img = reader.read();
    if (img.isNull()) {
        QMessageBox::warning(
            this, QStringLiteral("Bild"),
            QStringLiteral("%1 kann nicht gelesen werden: %2").arg(file, reader.errorString()));
        return;
    }
    // A huge picture is stored at a size a page can show, so templates stay small.
    if (size.width() > 2400 || size.height() > 2400)
        img = img.scaled(2400, 2400, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    // The new object is 40 units wide with the picture's aspect ratio, so 2400 × 1500 gives a
    // height of 25. qMax avoids a division by zero.
    const ObjectRef ref =
        m_doc.addObject(band, ReportObjectKind::Picture,
                        QRectF(0, 0, 40, 40.0 * img.height() / qMax(1, img.width())));
    // addObject makes an object without image data, so the PNG bytes are put into a copy and
    // stored through setObject as a second change.
    if (const ReportObject* o = m_doc.object(ref)) {
        ReportObject v = *o;
        v.picture = png;
        m_doc.setObject(ref, v);
    }
}

void ReportDesigner::updateTitle()
{
    // " *" marks unsaved changes; the title is refreshed on every document change.
    setWindowTitle(QStringLiteral("Report bearbeiten – %1%2")
                       .arg(QFileInfo(m_doc.path()).fileName(), m_doc.isModified() ? " *" : ""));
}

void ReportDesigner::commitEdits()
{
    // A field still being typed in goes into the template before it is saved or shown.
    QWidget* focus = QApplication::focusWidget();
    // Losing the focus makes the property panel apply its field to the document. Only widgets
    // inside this dialog are affected.
    if (focus && isAncestorOf(focus))
        focus->clearFocus();
}

bool ReportDesigner::save()
{
    commitEdits();
    QString error;
    // On failure the document's error text is shown with a note that the existing file is left as
    // it was.
    if (m_doc.save(error))
        return true;
    QMessageBox::warning(this, QStringLiteral("Speichern"),
                         error + QStringLiteral("\nDie bisherige Datei bleibt unverändert."));
    return false;
}

void ReportDesigner::preview()
{
    commitEdits();
    // The wrapper's report variables are transferred before the current template, saved or not, is
    // prepared into pages for the preview.
    m_wrapper.TransferReportVariables();
    PreparedReport report = m_wrapper.prepare(m_doc.tmpl());
    ReportPreview dialog(std::move(report), QFileInfo(m_doc.path()).completeBaseName(),
                         m_wrapper.settingsFile(), this);
    dialog.exec();
}

bool ReportDesigner::mayClose()
{
    commitEdits();
    if (!m_doc.isModified())
        return true;
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("Report bearbeiten"),
        QStringLiteral("Änderungen an %1 speichern?").arg(QFileInfo(m_doc.path()).fileName()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    // German whatever Qt translations are installed, like every other operator text.
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Speichern"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Verwerfen"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Abbrechen"));
    box.setDefaultButton(QMessageBox::Save);
    // Cancel keeps the dialog open. Discard allows closing without saving. Save allows it only
    // when saving succeeds, so a failed save also keeps it open.
    const auto answer = QMessageBox::StandardButton(box.exec());
    if (answer == QMessageBox::Cancel)
        return false;
    return answer == QMessageBox::Discard || save();
}

void ReportDesigner::storeState()
{
    // Written only after a close has been allowed, so a cancelled close stores nothing.
    QSettings s(m_wrapper.settingsFile(), QSettings::IniFormat);
    s.beginGroup(Group);
    s.setValue("Geometry", saveGeometry());
    s.setValue("Zoom", m_canvas->zoom());
    s.setValue("Raster", m_doc.grid());
}

void ReportDesigner::closeEvent(QCloseEvent* event)
{
    // The window's close button and reject (the Escape key) both go through mayClose before the
    // state is stored.
    if (!mayClose()) {
        event->ignore();
        return;
    }
    storeState();
    QDialog::closeEvent(event);
}

void ReportDesigner::reject()
{
    if (!mayClose())
        return;
    storeState();
    QDialog::reject();
}
