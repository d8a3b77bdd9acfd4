#include "reports/report_settings.h"

namespace zok {

ReportSettings::ReportSettings() {
    struct Riga {
        const char* tag;
        const char* nome;
        int w;
        bool spuntato;
    };
    static const Riga righe[] = {
        {"QSO_DATE", "Data", 65, true},      {"TIME_ON", "UTC", 50, true},        {"CALL", "Callsign", 80, true},
        {"NAME", "Name", 85, false},         {"BAND", "Banda", 55, true},         {"FREQ", "Frequenza", 65, false},
        {"MODE", "Mode", 68, true},          {"RST_SENT", "RST TX", 50, true},    {"RST_RCVD", "RST RX", 50, true},
        {"GRIDSQUARE", "Locator", 65, true}, {"COUNTRY", "Country", 152, true},   {"LOTW_QSL_RCVD", "LoTW", 45, true},
        {"EQSL_QSL_RCVD", "eQSL", 45, true},
    };
    for (const Riga& r : righe) {
        const QString tag = QString::fromLatin1(r.tag);
        campi_disponibili.push_back({tag, QString::fromUtf8(r.nome), r.w});
        checkboxes.insert(tag, std::make_shared<VariabileBool>(r.spuntato));
        ordine_campi_pdf << tag;
    }
    var_dxcc_page = std::make_shared<VariabileBool>(true);
    var_formato_pdf = std::make_shared<VariabileTesto>(QStringLiteral("A4"));
    colori_pdf = {{QStringLiteral("primario"), QStringLiteral("#1A365D")},
                  {QStringLiteral("secondario"), QStringLiteral("#2B6CB0")},
                  {QStringLiteral("riga_pari"), QStringLiteral("#F7FAFC")}};
    colori_html = {{QStringLiteral("primario"), QStringLiteral("#1A365D")},
                   {QStringLiteral("secondario"), QStringLiteral("#2B6CB0")},
                   {QStringLiteral("bg_scuro"), QStringLiteral("#0D1117")},
                   {QStringLiteral("bg_chiaro"), QStringLiteral("#F7FAFC")}};
}

}  // namespace zok
