/*
 * Builds the complete splash window in its constructor: a green frame on white holding logo,
 * product name, version and legal text. Positions are given in twips and converted for the screen.
 * The window is centred but not shown here, and the two text getters read straight from the
 * labels.
 */
#include "admin/shell/ui/frmsplash.h"

#include "admin/core/startup.h"
#include "admin/shell/ui/logo.h"
#include "platform/ui/twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace qv::admin {

namespace {

QFont arial(double points, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

FrmSplash::FrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing just hides the window; its owner has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // At 15 twips to the pixel this is 390 by 228 pixels.
    resize(ui::twipsToPixelsX(5850, this), ui::twipsToPixelsY(3420, this));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);
    // The selector names the frame because QLabel is a QFrame too: a bare QFrame rule would put
    // the border around each label inside.
    frame->setStyleSheet(QStringLiteral("QFrame#splashFrame { border: 2px solid rgb(56,177,81); }"));
    frame->setObjectName(QStringLiteral("splashFrame"));
    ui::setGeometryTwips(frame, 60, 60, 5730, 3300);

    logo_ = new QLabel(frame);
    logo_->setObjectName(QStringLiteral("imgLogo"));
    ui::setGeometryTwips(logo_, 420, 240, 4890, 1020);
    // The logo is made to the label's size, so the geometry has to be set first.
    logo_->setPixmap(quorvantisLogo(logo_->size()));

    product_ = new QLabel(QStringLiteral("Administrator"), frame);
    product_->setObjectName(QStringLiteral("lblProduct"));
    product_->setFont(arial(18, true));
    product_->setAlignment(Qt::AlignCenter);
    ui::setGeometryTwips(product_, 120, 1380, 5490, 540);

    version_ = new QLabel(frame);
    version_->setObjectName(QStringLiteral("lblVersion"));
    version_->setFont(arial(12, true));
    version_->setAlignment(Qt::AlignCenter);
    ui::setGeometryTwips(version_, 120, 1980, 5490, 420);
    // On load: the version of this program.
    version_->setText(QStringLiteral("Version ") + versionText());

    legal_ = new QLabel(QStringLiteral("Copyright \u00A9 Quorvantis. All rights reserved. "
                                       "This program is protected by copyright law and international treaties."),
                        frame);
    legal_->setObjectName(QStringLiteral("lblLegal"));
    legal_->setFont(arial(8.25, false));
    legal_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    legal_->setWordWrap(true);
    ui::setGeometryTwips(legal_, 1200, 2580, 4350, 600);

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The whole screen counts, task bar included. On 1920 by 1080 with a 390 by 228 window,
        // (959, 539) minus (194, 113) puts the corner at (765, 426).
        const QRect avail = screen->geometry();
        move(avail.center() - rect().center());
    }
}

QString FrmSplash::productText() const
{
    return product_->text();
}

QString FrmSplash::versionLabelText() const
{
    return version_->text();
}

} // namespace qv::admin
