// Checks of the Italian/English text table against itself, plus lookups of
// a few texts of every family in both languages.
#include "config.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cstdlib>

using namespace zok;

namespace {

struct Lingua {
    explicit Lingua(const char* l) { imposta_lingua(QString::fromLatin1(l)); }
    ~Lingua() { imposta_lingua(QStringLiteral("IT")); }
};

// The rows of the data file as written, comment lines left out.
QStringList righe_grezze() {
    QFile f(QStringLiteral(":/texts/testi.tsv"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    const QString testo = QString::fromUtf8(f.readAll());
    for (QString riga : testo.split(u'\n')) {
        if (riga.endsWith(u'\r')) riga.chop(1);
        if (riga.isEmpty() || riga.startsWith(u'#')) continue;
        out << riga;
    }
    return out;
}

QSet<QString> segnaposti(const QString& testo) {
    static const QRegularExpression re(QStringLiteral("\\{([a-z0-9_]+)\\}"));
    QSet<QString> out;
    for (auto it = re.globalMatch(testo); it.hasNext();) out.insert(it.next().captured(1));
    return out;
}

std::string s(const QString& q) { return q.toStdString(); }

// The inventory of the table holds 1,096 keys; these few more carry the
// messages of the program's own checks on its settings and credential files.
const QStringList CHIAVI_AGGIUNTE = {
    QStringLiteral("file_illeggibile_conservato"),
    QStringLiteral("file_illeggibile_non_conservato"),
    QStringLiteral("err_protezione_credenziali"),
    QStringLiteral("msg_backup_non_salvata"),
    QStringLiteral("sostituisci_log_titolo"),
    QStringLiteral("sostituisci_log_msg"),
    QStringLiteral("filtro_vuoto"),
    QStringLiteral("err_scrittura_file"),
    QStringLiteral("err_scrittura_non_sincronizzata"),
    QStringLiteral("err_file_disco_pieno"),
    QStringLiteral("err_file_quota"),
    QStringLiteral("err_file_permesso"),
    QStringLiteral("err_file_sola_lettura"),
    QStringLiteral("err_file_io"),
    QStringLiteral("err_file_cartella"),
    QStringLiteral("err_file_e_cartella"),
    QStringLiteral("err_file_nome_lungo"),
    QStringLiteral("err_file_troppi_aperti"),
    QStringLiteral("err_file_sistema"),
    QStringLiteral("msg_db_messo_da_parte"),
    QStringLiteral("cmd_non_disponibile"),
    QStringLiteral("aq_ctst_scrittura_ko"),
    QStringLiteral("aq_ctst_in_attesa"),
    QStringLiteral("cl_test_sola_lettura"),
    QStringLiteral("cl_test_stazione_assente"),
    QStringLiteral("cl_test_chiave_non_valida"),
    QStringLiteral("dxc_inserisci_call_freq"),
    QStringLiteral("http_in_chiaro_titolo"),
    QStringLiteral("http_in_chiaro"),
    QStringLiteral("tle_in_cache"),
    QStringLiteral("tle_scaricate"),
    QStringLiteral("tle_scaricate_scarti"),
    QStringLiteral("tle_uso_vecchie"),
    QStringLiteral("tle_uso_vecchie_motivo"),
    QStringLiteral("tle_impossibile"),
    QStringLiteral("tle_rete_assente"),
    QStringLiteral("tle_motivo_corta"),
    QStringLiteral("tle_motivo_nessun_set"),
    QStringLiteral("tle_motivo_troncata"),
    QStringLiteral("tle_motivo_poche"),
    QStringLiteral("rec_titolo"),
    QStringLiteral("rec_log_senza_file"),
    QStringLiteral("rec_offri"),
    QStringLiteral("rec_offri_altro"),
    QStringLiteral("rec_altro_log_aperto"),
    QStringLiteral("rec_da_parte"),
    QStringLiteral("rec_danneggiato"),
    QStringLiteral("rec_altro_log"),
    QStringLiteral("rec_scrittura_fallita"),
    QStringLiteral("rec_stato_fallito"),
    QStringLiteral("rec_offri_contest"),
    QStringLiteral("rec_contest_non_scritti"),
    QStringLiteral("dest_log_aperto"),
    QStringLiteral("dest_log_ufficiale"),
    QStringLiteral("qcd_tpl_in_parte"),
    QStringLiteral("about_crediti"),
    QStringLiteral("map_credito_waja"),
    QStringLiteral("radio_omnirig_assente"),
    QStringLiteral("etq_fuori_titolo"),
    QStringLiteral("etq_fuori_testo"),
    QStringLiteral("etq_fuori_tagliate"),
    QStringLiteral("etq_fuori_nessuna"),
    QStringLiteral("etq_fuori_stampare"),
    QStringLiteral("etq_tagliate_fatto"),
    QStringLiteral("dxc_err_rifiutata"),
    QStringLiteral("dxc_err_host"),
    QStringLiteral("dxc_err_tempo"),
    QStringLiteral("dxc_err_rete"),
    QStringLiteral("contest_attesa_titolo"),
    QStringLiteral("contest_attesa_msg"),
    QStringLiteral("contest_attesa_riga"),
    QStringLiteral("contest_attesa_motivo"),
    QStringLiteral("contest_attesa_se_esci"),
    QStringLiteral("contest_attesa_se_chiudi"),
    QStringLiteral("contest_attesa_riprova"),
    QStringLiteral("contest_attesa_salva"),
    QStringLiteral("contest_attesa_esci"),
    QStringLiteral("contest_attesa_chiudi"),
    QStringLiteral("contest_attesa_salva_titolo"),
    QStringLiteral("contest_attesa_scritti"),
    QStringLiteral("contest_attesa_salvati"),
};
const int VOCI_INVENTARIO = 1096;

}  // namespace

TEST(Testi, FileBenFormato) {
    const QStringList righe = righe_grezze();
    ASSERT_FALSE(righe.isEmpty());
    QSet<QString> viste;
    QStringList doppie;
    for (const QString& riga : righe) {
        const QStringList col = riga.split(u'\t');
        ASSERT_EQ(col.size(), 3) << s(riga);
        if (viste.contains(col[0])) doppie << col[0];
        viste.insert(col[0]);
    }
    EXPECT_TRUE(doppie.isEmpty()) << s(doppie.join(u' '));
    EXPECT_EQ(righe.size(), VOCI_INVENTARIO + CHIAVI_AGGIUNTE.size());
    for (const QString& k : CHIAVI_AGGIUNTE) EXPECT_TRUE(viste.contains(k)) << s(k);
    // The menu builder adds these two itself; the file must not carry them.
    EXPECT_FALSE(viste.contains(QStringLiteral("menu_cascade_impostazioni")));
    EXPECT_FALSE(viste.contains(QStringLiteral("menu_radio_sub")));
}

TEST(Testi, NumeroDiVoci) {
    const int nel_file = VOCI_INVENTARIO + int(CHIAVI_AGGIUNTE.size());
    EXPECT_EQ(chiavi_testi().size(), nel_file);
    // Adding the menu entries changes shared state: check it in a child process.
    EXPECT_EXIT(
        {
            aggiungi_testi_menu();
            const bool ok = numero_testi() == nel_file + 2 && T("menu_radio_sub") == QStringLiteral("Radio") &&
                            T("menu_cascade_impostazioni") == QStringLiteral("Impostazioni");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Testi, ChiaviETestiCoerenti) {
    static const QRegularExpression chiave(QStringLiteral("^[a-z0-9_]+$"));
    static const QRegularExpression segnaposto(QStringLiteral("\\{[a-z0-9_]+\\}"));
    for (const QString& k : chiavi_testi()) {
        const std::string ks = k.toStdString();
        EXPECT_TRUE(chiave.match(k).hasMatch()) << ks;
        const QString it = testo_grezzo(ks, "IT");
        const QString en = testo_grezzo(ks, "EN");
        EXPECT_FALSE(it.trimmed().isEmpty()) << ks;
        EXPECT_FALSE(en.trimmed().isEmpty()) << ks;
        EXPECT_EQ(segnaposti(it), segnaposti(en)) << ks << ": " << s(it) << " | " << s(en);
        for (const QString& t : {it, en}) {
            QString resto = t;
            resto.remove(segnaposto);
            EXPECT_FALSE(resto.contains(u'{') || resto.contains(u'}')) << ks << ": " << s(t);
            EXPECT_FALSE(t.contains(u'\t')) << ks;
        }
    }
}

TEST(Testi, ListaMesiInEntrambeLeLingue) {
    const QStringList it = T_lista("nomi_mesi_it");
    ASSERT_EQ(it.size(), 12);
    EXPECT_EQ(it.join(u' '), "Gen Feb Mar Apr Mag Giu Lug Ago Set Ott Nov Dic");
    Lingua en("EN");
    EXPECT_EQ(T_lista("nomi_mesi_it").join(u' '), "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec");
}

// A few texts of each family, in both languages, with placeholders filled.
TEST(Testi, TestiPerFamiglia) {
    struct Caso {
        const char* chiave;
        const char* it;
        const char* en;
    };
    const Caso casi[] = {
        {"nessun_filtro", "Nessun filtro attivo", "No active filter"},
        {"attenzione", "Attenzione", "Warning"},
        {"cm_annulla", "Annulla", "Cancel"},
        {"salva_adif_err", "Errore salvataggio:\n", "Save error:\n"},
        {"menu_about", "Informazioni su ADIF ZOK 2.6…", "About ADIF ZOK 2.6…"},
        {"menu_cascade_file", "File", "File"},
        {"menu_ripristina", "♻ Ripristina da backup/cloud…", "♻ Restore from backup/cloud…"},
        {"nav_cbr", "Da Cabrillo", "From Cabrillo"},
        {"importa_cbr", "Da CBR", "From CBR"},
        {"duplicati", "Dupe Check", "Dupe Check"},
        {"imp_smart_titolo", "🧠 Import ADIF intelligente", "🧠 Smart ADIF import"},
        {"db_mirror_ko", "⚠ Backup nel database non riuscito.", "⚠ Database backup failed."},
        {"ep_giu", "↓ Giù", "↓ Down"},
        {"tip_cancella", "Cancella i QSO selezionati.\nCtrl+Click per selezione multipla.",
         "Delete selected QSOs.\nCtrl+Click for multiple selection."},
        {"dv_benvenuto", "Benvenuto in ADIF ZOK 2.6!", "Welcome to ADIF ZOK 2.6!"},
        {"dxc_omnirig_no", "OmniRig non disponibile", "OmniRig not available"},
        {"dxc_spot_ok", "Spot inviato:\n{call} su {freq} kHz", "Spot sent:\n{call} on {freq} kHz"},
        // A backslash is stored doubled in the data file.
        {"radio_exe_ph", "es. C:\\Program Files (x86)\\Afreet\\OmniRig\\OmniRig.exe",
         "e.g. C:\\Program Files (x86)\\Afreet\\OmniRig\\OmniRig.exe"},
        {"profilo_lw_loc", "LoTW Station Location", "LoTW Station Location"},
        {"nomi_mesi_it", "Gen|Feb|Mar|Apr|Mag|Giu|Lug|Ago|Set|Ott|Nov|Dic", "Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec"},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(T(c.chiave), QString::fromUtf8(c.it)) << c.chiave;
        Lingua en("EN");
        EXPECT_EQ(T(c.chiave), QString::fromUtf8(c.en)) << c.chiave;
    }
}

TEST(Testi, SegnapostiRiempiti) {
    EXPECT_EQ(T("filtro_attivo", {{"n", 3}, {"tot", 10}}), "Filtro attivo: 3 / 10 QSO selezionati");
    EXPECT_EQ(T("imp_l4o_scelta", {{"n", 12}, {"tot", 400}}),
              "Trovati 12 QSO nel database Log4OM.\n\nSÌ = aggiungi al log corrente (400 QSO)\n"
              "NO = sostituisci il log corrente\nANNULLA = annulla");
    EXPECT_EQ(T("aq_b4_dupe", {{"b", "20M"}, {"m", "FT8"}}), "⛔  GIA' LAVORATO: 20M FT8");
    EXPECT_EQ(T("msg_conferma_ripristino", {{"n", 7}, {"f", "log.sqlite"}}),
              "Ripristinare 7 QSO da:\nlog.sqlite?\n\nSostituisce il log attualmente aperto "
              "(annullabile con Ctrl+Z; non viene salvato finché non premi Salva).");
    Lingua en("EN");
    EXPECT_EQ(T("filtro_attivo", {{"n", 3}, {"tot", 10}}), "Active filter: 3 / 10 QSO selected");
    EXPECT_EQ(T("deduci_non_risolti", {{"n", 2}, {"esempio", "XX9, ZZ1"}, {"etc", ""}}),
              "\n\n2 QSOs not resolved (prefix not in table, or COUNTRY already present with a different "
              "value): XX9, ZZ1");
    EXPECT_EQ(T("completa_finale", {{"n1", 4}, {"n2", 5}, {"n3", 6}}),
              "Fields completed automatically: 4\nFields filled with the chosen value: 5\nQSOs in the log: 6");
}

TEST(Testi, ChiusuraEFinestreDiAltriSottosistemi) {
    EXPECT_EQ(T("chiudi_msg"),
              "Ci sono modifiche non salvate nel log.\n\nVuoi salvarle prima di uscire?\n\n"
              "• Sì = salva ed esci\n• No = esci senza salvare\n• Annulla = torna al programma");
    EXPECT_EQ(T("ttl_log_uff_per", {{"p", "Casa"}}), "Log ufficiale ADIF per il profilo 'Casa'");
    Lingua en("EN");
    EXPECT_EQ(T("chiudi_msg"),
              "There are unsaved changes in the log.\n\nSave them before exiting?\n\n"
              "• Yes = save and exit\n• No = exit without saving\n• Cancel = back to the program");
    EXPECT_EQ(T("imp_err_durante", {{"ex", "disk full"}}), "Error during import:\ndisk full");
}
