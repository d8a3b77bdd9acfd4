#include "utils/distanza.h"

#include "utils/maidenhead.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace zok {

namespace {
const QString TRATTINO = QStringLiteral("—");
constexpr double PI = 3.14159265358979323846;
constexpr double CX = 100, CY = 100, R = 70;
const QColor GRIGIO(0x94, 0xA3, 0xB8);
const QColor BLU(0x31, 0x82, 0xCE);
}  // namespace

QString testo_km(double km) {
    QString cifre = QString::asprintf("%.0f", km);
    QString segno;
    if (cifre.startsWith(u'-')) {
        segno = QStringLiteral("-");
        cifre.remove(0, 1);
    }
    for (qsizetype i = cifre.size() - 3; i > 0; i -= 3) cifre.insert(i, u'.');
    return segno + cifre + QStringLiteral(" km");
}

QString testo_bearing(double gradi) {
    // One decimal on the compass circle: 359.95° and above round to north, 0.0°.
    QString t = QString::asprintf("%.1f", gradi);
    if (t == QLatin1String("360.0") || t == QLatin1String("-0.0")) t = QStringLiteral("0.0");
    return t + QStringLiteral("°  (") + bearing_to_compass(gradi) + u')';
}

EsitoDistanza calcola_distanza(const QString& mio, const QString& altro) {
    const QString a = mio.trimmed().toUpper(), b = altro.trimmed().toUpper();
    EsitoDistanza e;
    if (a.isEmpty() && b.isEmpty()) {
        e.distanza = e.bearing = TRATTINO;
        return e;
    }
    if (a.isEmpty() || b.isEmpty()) {
        e.stato = EsitoDistanza::UnoVuoto;
        return e;
    }
    try {
        const auto [km, br] = distanza_bearing(a, b);
        e.stato = EsitoDistanza::Ok;
        e.distanza = testo_km(km);
        e.bearing = testo_bearing(br);
        e.gradi = br;
    } catch (...) {
        e.stato = EsitoDistanza::NonValido;
        e.distanza = e.bearing = TRATTINO;
    }
    return e;
}

QPointF punto_bussola(double gradi, double raggio) {
    const double r = gradi * PI / 180.0;
    return {CX + raggio * std::sin(r), CY - raggio * std::cos(r)};
}

QPolygonF punta_freccia(double gradi) {
    const double a = 12, b = 14, c = 5;
    const double r = gradi * PI / 180.0;
    const QPointF u(std::sin(r), -std::cos(r));  // along the line, outwards
    const QPointF n(-u.y(), u.x());
    const QPointF punta = punto_bussola(gradi, 58);
    return QPolygonF{punta, punta - u * b + n * c, punta - u * a, punta - u * b - n * c};
}

void disegna_bussola(QPainter& p, const QColor& sfondo, std::optional<double> gradi) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, 200, 200), sfondo);
    p.setPen(QPen(GRIGIO, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(CX, CY), R, R);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(11);
    f.setBold(true);
    p.setFont(f);
    const char* lettere[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        const double g = i * 90.0;
        p.drawLine(punto_bussola(g, 62), punto_bussola(g, 70));
        const QPointF c = punto_bussola(g, 86);
        p.drawText(QRectF(c.x() - 12, c.y() - 12, 24, 24), Qt::AlignCenter, QString::fromLatin1(lettere[i]));
    }
    if (gradi) {
        const QPolygonF punta = punta_freccia(*gradi);
        p.setPen(QPen(BLU, 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(CX, CY), punta[2]);
        p.setPen(Qt::NoPen);
        p.setBrush(BLU);
        p.drawPolygon(punta);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(GRIGIO);
    p.drawEllipse(QPointF(CX, CY), 3, 3);
    p.restore();
}

}  // namespace zok
