// The OmniRig source's whole logic on fake COM, registry, process and file
// layers: connecting and starting, the reads and writes, the searches and the
// diagnostic texts.
#include "radio/omnirig.h"

#include "fake_rig.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace zok;
using test::PiattaformaFinta;
using test::RigComFinto;

namespace {

// A fresh set of fakes; OmniRig runs and COM answers unless a test says otherwise.
struct Banco {
    PiattaformaFinta f;
    std::unique_ptr<OmniRigControl> rig;

    explicit Banco(bool in_esecuzione = true, bool avvio_auto = true, int rig_num = 1) {
        f.processi.imposta_attivo(in_esecuzione);
        rig = std::make_unique<OmniRigControl>(rig_num, f.piattaforma());
        rig->imposta_avvio_auto(avvio_auto);
    }
    RigComFinto& r() { return f.rig1(); }
    void proprieta(std::initializer_list<std::pair<const char*, QVariant>> valori) {
        for (const auto& [k, v] : valori) r().proprieta[QString::fromLatin1(k)] = v;
    }
};

QVariant hz(qint64 v) { return QVariant::fromValue(v); }

}  // namespace

// ---- availability and the non-Windows path ----------------------------------

TEST(OmniRig, FuoriDaWindowsNonToccaNulla) {
    PiattaformaFinta f;
    f.windows = false;
    f.processi.imposta_attivo(true);
    f.file.file("C:\\OmniRig\\OmniRig.exe");
    OmniRigControl rig(1, f.piattaforma());
    rig._avviato_da_noi = true;
    EXPECT_FALSE(rig.disponibile());
    EXPECT_FALSE(rig.connetti());
    EXPECT_FALSE(rig._assicura());
    EXPECT_FALSE(rig.get_freq());
    EXPECT_EQ(rig.get_freq_ab(), std::make_pair(HzOpt{}, HzOpt{}));
    EXPECT_FALSE(rig.get_modo());
    EXPECT_EQ(rig.get_modo_ab(), std::make_pair(ModoOpt{}, ModoOpt{}));
    EXPECT_FALSE(rig.is_split());
    EXPECT_FALSE(rig.set_freq(14'074'000));
    EXPECT_FALSE(rig.set_modo(QStringLiteral("USB")));
    EXPECT_FALSE(rig.toggle_split());
    EXPECT_FALSE(rig.vfo_swap());
    EXPECT_FALSE(rig.qsy(14'074'000, QStringLiteral("CW")));
    EXPECT_FALSE(rig.stato());
    EXPECT_FALSE(rig.leggi_valore_split());
    EXPECT_FALSE(rig._avvia_omnirig_exe());
    EXPECT_FALSE(rig._omnirig_in_esecuzione());
    EXPECT_FALSE(rig.chiudi_omnirig(true));
    EXPECT_EQ(rig.diagnostica(), "OmniRig non connesso (connetti() ha fallito).");
    EXPECT_EQ(rig.diagnostica_split().testo, "OmniRig non connesso.");
    EXPECT_TRUE(rig._avviato_da_noi);
    EXPECT_TRUE(f.processi.comandi.isEmpty());
    EXPECT_TRUE(f.processi.avviati.isEmpty());
    EXPECT_EQ(f.com.creazioni, 0);
}

TEST(OmniRig, LaPiattaformaDiSistemaQuiNonEDisponibile) {
    OmniRigControl rig;
    EXPECT_EQ(rig.rig_num, 1);
#ifndef Q_OS_WIN
    EXPECT_FALSE(rig.disponibile());
    EXPECT_FALSE(rig.connetti());
    EXPECT_FALSE(rig._avvia_omnirig_exe());
#endif
    EXPECT_TRUE(rig.avvio_auto());  // on when constructed
    EXPECT_EQ(rig.come_omnirig(), &rig);
}

// ---- connecting ------------------------------------------------------------------

TEST(OmniRig, Connessione) {
    struct Caso {
        const char* nome;
        bool avvio_auto;
        bool avvia_se_serve;
        bool in_esecuzione;
        bool exe_installato;
        bool com_guasto;
        bool atteso;
        int tasklist;
        int creazioni;
        int avviati;
        QList<int> attese;
        bool avviato_da_noi;
    };
    const std::vector<Caso> casi = {
        {"manuale, non gira", false, true, false, true, false, false, 1, 0, 0, {}, false},
        {"manuale, gira", false, true, true, true, false, true, 1, 1, 0, {}, false},
        {"automatico, gira", true, true, true, true, false, true, 0, 1, 0, {}, false},
        {"automatico, avviato ora", true, true, false, true, false, true, 1, 2, 1, {2000}, true},
        {"automatico, non installato", true, true, false, false, false, false, 1, 1, 0, {}, false},
        {"automatico, gira ma COM guasto", true, true, true, true, true, false, 1, 2, 0, {2000}, false},
        {"automatico senza avvio", true, false, false, true, false, false, 0, 1, 0, {}, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b(c.in_esecuzione, c.avvio_auto);
        if (c.exe_installato) b.f.file.file("C:\\OmniRig\\OmniRig.exe");
        b.f.com.guasto = c.com_guasto;
        EXPECT_EQ(b.rig->connetti(c.avvia_se_serve), c.atteso);
        EXPECT_EQ(b.f.processi.tasklist, c.tasklist);
        EXPECT_EQ(b.f.com.creazioni, c.creazioni);
        EXPECT_EQ(b.f.processi.avviati.size(), c.avviati);
        EXPECT_EQ(b.f.dormiente.attese, c.attese);
        EXPECT_EQ(b.rig->_avviato_da_noi.load(), c.avviato_da_noi);
        if (c.avviati) EXPECT_EQ(b.f.processi.avviati[0], "C:\\OmniRig\\OmniRig.exe @ C:\\OmniRig");
    }
}

TEST(OmniRig, ConnessoUnaVoltaRestaConnessoAncheConLettureFallite) {
    Banco b;
    b.proprieta({{"Freq", hz(7'074'000)}});
    EXPECT_EQ(b.rig->get_freq(), 7'074'000);
    b.r().lettura_guasta = {QStringLiteral("Freq"), QStringLiteral("FreqA"), QStringLiteral("FreqB")};
    EXPECT_FALSE(b.rig->get_freq());
    b.f.processi.imposta_attivo(false);  // OmniRig ended meanwhile
    EXPECT_FALSE(b.rig->get_freq());
    EXPECT_TRUE(b.rig->_assicura());
    EXPECT_EQ(b.f.com.creazioni, 1);
}

TEST(OmniRig, SenzaConnessioneOgniUsoRiprova) {
    Banco b(false, false);
    EXPECT_FALSE(b.rig->get_freq());
    EXPECT_FALSE(b.rig->get_modo());
    EXPECT_EQ(b.f.processi.tasklist, 2);
    EXPECT_EQ(b.f.com.creazioni, 0);
    b.f.processi.imposta_attivo(true);
    b.proprieta({{"FreqA", hz(14'074'000)}});
    EXPECT_EQ(b.rig->get_freq(), 14'074'000);
}

TEST(OmniRig, Rig2UsaIlSecondoOggetto) {
    Banco b(true, true, 2);
    b.f.com.omni->rig2->proprieta[QStringLiteral("Freq")] = hz(3'573'000);
    b.proprieta({{"Freq", hz(7'074'000)}});
    EXPECT_EQ(b.rig->get_freq(), 3'573'000);
}

// ---- OmniRig.exe: search, task list, start and end ------------------------------

TEST(OmniRig, RicercaDellEseguibile) {
    struct Caso {
        const char* nome;
        QString exe_path;
        QStringList file;
        QString local_server;  // empty: no registration
        std::optional<QString> atteso;
    };
    const QString fisso1 = QStringLiteral("C:\\Program Files\\OmniRig\\OmniRig.exe");
    const QString afreet86 = QStringLiteral("C:\\Program Files (x86)\\Afreet\\OmniRig\\OmniRig.exe");
    const QString radice = QStringLiteral("C:\\OmniRig\\OmniRig.exe");
    const QString reg = QStringLiteral("D:\\Radio\\Omni Rig\\OmniRig.exe");
    const QString mio = QStringLiteral("E:\\Portatile\\omnirig.EXE");
    const std::vector<Caso> casi = {
        {"percorso dell'utente", mio, {mio, reg, fisso1}, "\"" + reg + "\"", mio},
        {"percorso dell'utente mancante: registro", mio, {reg, fisso1}, reg, reg},
        {"registro tra virgolette e spazi", {}, {reg, fisso1}, "  \"" + reg + "\" ", reg},
        {"registro con argomenti: saltato", {}, {reg, fisso1}, "\"" + reg + "\" /automation", fisso1},
        {"registro verso un file mancante", {}, {fisso1}, reg, fisso1},
        {"ordine fisso: Afreet x86 prima di C:\\OmniRig", {}, {radice, afreet86}, {}, afreet86},
        {"ordine fisso: Program Files per primo", {}, {radice, afreet86, fisso1}, {}, fisso1},
        {"solo C:\\OmniRig", {}, {radice}, {}, radice},
        {"altro programma nel profilo: ignorato", QStringLiteral("C:\\Tools\\format.exe"),
         {QStringLiteral("C:\\Tools\\format.exe")}, {}, std::nullopt},
        {"altro programma nel profilo, OmniRig installato", QStringLiteral("C:\\Windows\\cmd.exe"),
         {QStringLiteral("C:\\Windows\\cmd.exe"), radice}, {}, radice},
        {"niente", {}, {}, {}, std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.rig->imposta_exe_path(c.exe_path);
        for (const QString& p : c.file) b.f.file.file(p);
        if (!c.local_server.isEmpty()) {
            b.f.registro.imposta(QStringLiteral("OmniRig.OmniRigX\\CLSID"), QStringLiteral("{4FE359C5-A58F-459D-BE95-CA559FB4F270}"));
            b.f.registro.imposta(QStringLiteral("CLSID\\{4FE359C5-A58F-459D-BE95-CA559FB4F270}\\LocalServer32"), c.local_server);
        }
        EXPECT_EQ(b.rig->_trova_omnirig_exe(), c.atteso);
    }
}

TEST(OmniRig, ControlloDellaListaProcessi) {
    struct Caso {
        const char* nome;
        bool attivo;
        QByteArray immagine;
        bool guasto;
        bool scade;
        bool atteso;
    };
    const std::vector<Caso> casi = {
        {"in esecuzione", true, "OmniRig.exe", false, false, true},
        {"maiuscole diverse", true, "OMNIRIG.EXE", false, false, true},
        {"non in esecuzione", false, "OmniRig.exe", false, false, false},
        {"tasklist non parte", true, "OmniRig.exe", true, false, false},
        {"tasklist scade", true, "OmniRig.exe", false, true, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b(c.attivo);
        b.f.processi.immagine_elencata = c.immagine;
        b.f.processi.tasklist_guasto = c.guasto;
        b.f.processi.tasklist_scade = c.scade;
        EXPECT_EQ(b.rig->_omnirig_in_esecuzione(), c.atteso);
        ASSERT_EQ(b.f.processi.comandi.size(), 1);
        EXPECT_EQ(b.f.processi.comandi[0], "tasklist /FI IMAGENAME eq OmniRig.exe");
        EXPECT_EQ(b.f.processi.timeout[0], 5000);
    }
}

TEST(OmniRig, AvvioDiOmniRig) {
    {
        SCOPED_TRACE("gia' in esecuzione");
        Banco b(true);
        b.f.file.file("C:\\OmniRig\\OmniRig.exe");
        EXPECT_TRUE(b.rig->_avvia_omnirig_exe());
        EXPECT_FALSE(b.rig->_avviato_da_noi);
        EXPECT_TRUE(b.f.processi.avviati.isEmpty());
    }
    {
        SCOPED_TRACE("avviato dalla cartella indicata");
        Banco b(false);
        b.rig->imposta_exe_path(QStringLiteral("D:/HamRadio/OmniRig.exe"));
        b.f.file.file("D:/HamRadio/OmniRig.exe");
        EXPECT_TRUE(b.rig->_avvia_omnirig_exe());
        EXPECT_TRUE(b.rig->_avviato_da_noi);
        EXPECT_EQ(b.f.processi.avviati, QStringList{"D:/HamRadio/OmniRig.exe @ D:/HamRadio"});
    }
    {
        SCOPED_TRACE("avvio fallito");
        Banco b(false);
        b.f.file.file("C:\\OmniRig\\OmniRig.exe");
        b.f.processi.avvio_guasto = true;
        EXPECT_FALSE(b.rig->_avvia_omnirig_exe());
        EXPECT_FALSE(b.rig->_avviato_da_noi);
    }
    {
        SCOPED_TRACE("un profilo che indica un altro programma");
        Banco b(false);
        b.rig->imposta_exe_path(QStringLiteral("C:\\Users\\op\\Downloads\\payload.exe"));
        b.f.file.file("C:\\Users\\op\\Downloads\\payload.exe");
        EXPECT_FALSE(b.rig->_avvia_omnirig_exe());
        EXPECT_TRUE(b.f.processi.avviati.isEmpty());
    }
}

TEST(OmniRig, DueAvviiInsiemeNeFannoUnoSolo) {
    Banco b(false);
    b.f.file.file("C:\\OmniRig\\OmniRig.exe");
    std::vector<std::thread> fili;
    for (int i = 0; i < 8; ++i) fili.emplace_back([&] { b.rig->_avvia_omnirig_exe(); });
    for (std::thread& t : fili) t.join();
    EXPECT_EQ(b.f.processi.avviati_().size(), 1);
    EXPECT_TRUE(b.rig->_avviato_da_noi);
}

TEST(OmniRig, ChiusuraSoloSeAvviatoDaNoiOForzata) {
    {
        SCOPED_TRACE("trovato gia' in esecuzione: resta");
        Banco b(true);
        EXPECT_EQ(b.rig->_avvia_omnirig_exe(), true);
        b.proprieta({{"Freq", hz(7'074'000)}});
        EXPECT_EQ(b.rig->get_freq(), 7'074'000);
        EXPECT_FALSE(b.rig->chiudi_omnirig());
        EXPECT_EQ(b.f.processi.taskkill, 0);
        EXPECT_TRUE(b.f.processi.attivo());
        EXPECT_EQ(b.rig->get_freq(), 7'074'000);  // still connected: nothing changed
        EXPECT_EQ(b.f.com.creazioni, 1);
    }
    {
        SCOPED_TRACE("avviato da noi");
        Banco b(false);
        b.f.file.file("C:\\OmniRig\\OmniRig.exe");
        ASSERT_TRUE(b.rig->connetti());
        EXPECT_TRUE(b.rig->chiudi_omnirig());
        EXPECT_EQ(b.f.processi.comandi.last(), "taskkill /IM OmniRig.exe /F");
        EXPECT_EQ(b.f.processi.timeout.last(), 5000);
        EXPECT_FALSE(b.rig->_avviato_da_noi);
        EXPECT_FALSE(b.f.processi.attivo());
        b.rig->imposta_avvio_auto(false);
        EXPECT_FALSE(b.rig->get_freq());  // the COM objects were dropped
    }
    {
        SCOPED_TRACE("forzata");
        Banco b(true);
        EXPECT_TRUE(b.rig->chiudi_omnirig(true));
        EXPECT_FALSE(b.f.processi.attivo());
    }
    {
        SCOPED_TRACE("taskkill non parte");
        Banco b(false);
        b.rig->_avviato_da_noi = true;
        b.f.processi.taskkill_guasto = true;
        EXPECT_FALSE(b.rig->chiudi_omnirig());
        EXPECT_TRUE(b.rig->_avviato_da_noi);
    }
}

// ---- readings ---------------------------------------------------------------------

TEST(OmniRig, LetturaFrequenze) {
    struct Caso {
        const char* nome;
        QVariant freq, freq_a, freq_b;  // invalid: the read fails
        HzOpt atteso;
        HzOpt a, b;
    };
    const QVariant guasto;
    const std::vector<Caso> casi = {
        {"Freq e FreqA a zero", hz(0), hz(0), hz(7'074'000), 7'074'000, std::nullopt, 7'074'000},
        {"tutte", hz(14'074'000), hz(14'074'000), hz(14'076'000), 14'074'000, 14'074'000, 14'076'000},
        {"FreqA illeggibile: A da Freq", hz(10'136'000), guasto, hz(0), 10'136'000, 10'136'000, std::nullopt},
        {"testo non numerico saltato", QStringLiteral("abc"), QStringLiteral(" 3573000 "), hz(0), 3'573'000, 3'573'000,
         std::nullopt},
        {"oltre i 32 bit", hz(10'489'550'000LL), hz(10'489'550'000LL), hz(2'400'250'000LL), 10'489'550'000LL,
         10'489'550'000LL, 2'400'250'000LL},
        {"reale", 7074000.0, 7074000.0, guasto, 7'074'000, 7'074'000, std::nullopt},
        {"negative e zero", hz(-5), hz(0), hz(0), std::nullopt, std::nullopt, std::nullopt},
        {"tutte illeggibili", guasto, guasto, guasto, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        const std::pair<const char*, QVariant> valori[] = {{"Freq", c.freq}, {"FreqA", c.freq_a}, {"FreqB", c.freq_b}};
        for (const auto& [k, v] : valori) {
            if (v.isValid()) b.r().proprieta[QString::fromLatin1(k)] = v;
            else b.r().lettura_guasta.insert(QString::fromLatin1(k));
        }
        EXPECT_EQ(b.rig->get_freq(), c.atteso);
        EXPECT_EQ(b.rig->get_freq_ab(), std::make_pair(c.a, c.b));
    }
}

TEST(OmniRig, DecodificaDelModo) {
    struct Caso {
        QVariant mode;
        ModoOpt atteso;
    };
    const std::vector<Caso> casi = {
        {hz(pm::pmDIG_U | pm::pmSSB_U), QStringLiteral("USB-D")},
        {hz(pm::pmDIG_L | pm::pmCW_U), QStringLiteral("RTTY")},
        {hz(pm::pmCW_U | pm::pmSSB_U), QStringLiteral("CW")},
        {hz(pm::pmCW_L), QStringLiteral("CW")},
        {hz(pm::pmSSB_U | pm::pmFM), QStringLiteral("USB")},
        {hz(pm::pmSSB_L), QStringLiteral("LSB")},
        {hz(pm::pmAM | pm::pmFM), QStringLiteral("AM")},
        {hz(pm::pmFM | 0x4), QStringLiteral("FM")},
        {hz(0), std::nullopt},
        {hz(0x1234), std::nullopt},
        {QStringLiteral("USB"), std::nullopt},
        {QVariant(), std::nullopt},  // read fails
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.mode.toString().toStdString());
        Banco b;
        if (c.mode.isValid()) b.r().proprieta[QStringLiteral("Mode")] = c.mode;
        else b.r().lettura_guasta.insert(QStringLiteral("Mode"));
        EXPECT_EQ(b.rig->get_modo(), c.atteso);
    }
}

TEST(OmniRig, ModiDeiDueVfo) {
    struct Caso {
        const char* nome;
        QVariant mode_b, tx_mode;  // invalid: the read fails
        ModoOpt b;
    };
    const std::vector<Caso> casi = {
        {"ModeB", hz(pm::pmCW_L), hz(pm::pmFM), QStringLiteral("CW")},
        {"ModeB zero: TxMode", hz(0), hz(pm::pmFM), QStringLiteral("FM")},
        {"ModeB illeggibile: TxMode", QVariant(), hz(pm::pmSSB_L), QStringLiteral("LSB")},
        {"ModeB senza bit noti: TxMode", hz(0x2), hz(pm::pmAM), QStringLiteral("AM")},
        {"nessuno", hz(0), QVariant(), std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.proprieta({{"Mode", hz(pm::pmDIG_U)}});
        const std::pair<const char*, QVariant> valori[] = {{"ModeB", c.mode_b}, {"TxMode", c.tx_mode}};
        for (const auto& [k, v] : valori) {
            if (v.isValid()) b.r().proprieta[QString::fromLatin1(k)] = v;
            else b.r().lettura_guasta.insert(QString::fromLatin1(k));
        }
        EXPECT_EQ(b.rig->get_modo_ab(), std::make_pair(ModoOpt(QStringLiteral("USB-D")), c.b));
    }
}

TEST(OmniRig, StatoDelloSplit) {
    struct Caso {
        const char* nome;
        QVariant split;  // invalid: the read fails
        QVariant freq_b;
        std::optional<bool> atteso;
    };
    const std::vector<Caso> casi = {
        {"acceso", hz(PM_SPLIT_ON), hz(14'074'000), true},
        {"spento", hz(PM_SPLIT_OFF), hz(14'080'000), false},
        {"altro valore, 101 Hz", hz(1), hz(14'074'101), true},
        {"altro valore, 100 Hz", hz(1), hz(14'074'100), false},
        {"altro valore, 100 Hz sotto", hz(1), hz(14'073'900), false},
        {"altro valore, senza B", hz(1), hz(0), std::nullopt},
        {"illeggibile, B lontano", QVariant(), hz(14'076'000), true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.proprieta({{"FreqA", hz(14'074'000)}, {"FreqB", c.freq_b}});
        if (c.split.isValid()) b.r().proprieta[QStringLiteral("Split")] = c.split;
        else b.r().lettura_guasta.insert(QStringLiteral("Split"));
        EXPECT_EQ(b.rig->is_split(), c.atteso);
    }
}

// ---- writes ---------------------------------------------------------------------

TEST(OmniRig, CambioDelloSplit) {
    struct Caso {
        const char* nome;
        QVariant split;  // invalid: the read fails
        qint64 freq_b;
        bool scrittura_guasta;
        QStringList metodi;
        std::optional<bool> atteso;
        QStringList scritture;
    };
    const QStringList entrambi = {QStringLiteral("SetSplitMode"), QStringLiteral("SetSimplexMode")};
    const std::vector<Caso> casi = {
        {"acceso: spegne", hz(PM_SPLIT_ON), 14'074'000, false, {}, false, {"put Split=65536"}},
        {"spento: accende", hz(PM_SPLIT_OFF), 14'074'000, false, {}, true, {"put Split=32768"}},
        {"valore sconosciuto: accende", hz(7), 14'080'000, false, {}, true, {"put Split=32768"}},
        {"illeggibile, VFO lontani: spegne", QVariant(), 14'080'000, false, {}, false, {"put Split=65536"}},
        {"illeggibile, VFO vicini: accende", QVariant(), 14'074'050, false, {}, true, {"put Split=32768"}},
        {"scrittura rifiutata: SetSplitMode con B", hz(PM_SPLIT_OFF), 14'075'000, true, entrambi, true,
         {"put Split=32768", "call SetSplitMode(14075000)"}},
        {"scrittura rifiutata: SetSimplexMode con A", hz(PM_SPLIT_ON), 14'075'000, true, entrambi, false,
         {"put Split=65536", "call SetSimplexMode(14074000)"}},
        {"scrittura e metodo rifiutati", hz(PM_SPLIT_OFF), 14'075'000, true, {}, std::nullopt,
         {"put Split=32768", "call SetSplitMode(14075000)"}},
        {"scrittura rifiutata, senza B", hz(PM_SPLIT_OFF), 0, true, entrambi, std::nullopt, {"put Split=32768"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.proprieta({{"FreqA", hz(14'074'000)}, {"FreqB", hz(c.freq_b)}});
        if (c.split.isValid()) b.r().proprieta[QStringLiteral("Split")] = c.split;
        else b.r().lettura_guasta.insert(QStringLiteral("Split"));
        if (c.scrittura_guasta) b.r().scrittura_guasta.insert(QStringLiteral("Split"));
        for (const QString& m : c.metodi) b.r().metodi.insert(m);
        EXPECT_EQ(b.rig->toggle_split(), c.atteso);
        EXPECT_EQ(b.r().registro, c.scritture);
    }
}

TEST(OmniRig, ScambioDeiVfo) {
    struct Caso {
        const char* nome;
        QSet<QString> guaste;
        qint64 freq_b;
        bool atteso;
        QStringList scritture;
        qint64 a_dopo, b_dopo;
    };
    const std::vector<Caso> casi = {
        {"valore di scambio accettato", {}, 7'080'000, true, {"put Vfo=274877906944"}, 7'074'000, 7'080'000},
        {"rifiutato: scambia le frequenze", {"Vfo"}, 7'080'000, true,
         {"put Vfo=274877906944", "put FreqA=7080000", "put FreqB=7074000"}, 7'080'000, 7'074'000},
        {"rifiutato, solo A", {"Vfo"}, 0, false, {"put Vfo=274877906944"}, 7'074'000, 0},
        {"FreqA rifiutata", {"Vfo", "FreqA"}, 7'080'000, false, {"put Vfo=274877906944", "put FreqA=7080000"},
         7'074'000, 7'080'000},
        // B cannot take A's frequency: A gets its own back, nothing is lost.
        {"FreqB rifiutata: A ripristinato", {"Vfo", "FreqB"}, 7'080'000, false,
         {"put Vfo=274877906944", "put FreqA=7080000", "put FreqB=7074000", "put FreqA=7074000"}, 7'074'000, 7'080'000},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.proprieta({{"FreqA", hz(7'074'000)}, {"FreqB", hz(c.freq_b)}});
        b.r().scrittura_guasta = c.guaste;
        EXPECT_EQ(b.rig->vfo_swap(), c.atteso);
        EXPECT_EQ(b.r().registro, c.scritture);
        EXPECT_EQ(b.r().proprieta.value(QStringLiteral("FreqA")).toLongLong(), c.a_dopo);
        EXPECT_EQ(b.r().proprieta.value(QStringLiteral("FreqB")).toLongLong(), c.b_dopo);
    }
    Banco b;
    b.rig->vfo_swap();
    const QVariant scritto = b.r().proprieta.value(QStringLiteral("Vfo"));
    EXPECT_EQ(scritto.typeId(), QMetaType::LongLong);  // 64 bits, never cut to 32
    EXPECT_EQ(scritto.toLongLong(), PM_VFO_SWAP);
}

TEST(OmniRig, ImpostazioneFrequenza) {
    struct Caso {
        const char* nome;
        bool metodo;
        bool freq_guasta;
        bool atteso;
        QStringList scritture;
    };
    const std::vector<Caso> casi = {
        {"SetSimplexMode", true, false, true, {"call SetSimplexMode(2400250000)"}},
        {"senza metodo: Freq", false, false, true, {"call SetSimplexMode(2400250000)", "put Freq=2400250000"}},
        {"entrambi rifiutati", false, true, false, {"call SetSimplexMode(2400250000)", "put Freq=2400250000"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        if (c.metodo) b.r().metodi.insert(QStringLiteral("SetSimplexMode"));
        if (c.freq_guasta) b.r().scrittura_guasta.insert(QStringLiteral("Freq"));
        EXPECT_EQ(b.rig->set_freq(2'400'250'000LL), c.atteso);
        EXPECT_EQ(b.r().registro, c.scritture);
    }
}

TEST(OmniRig, ImpostazioneModo) {
    struct Caso {
        QString modo;
        bool dig_come_usbd;
        QVariant freq;  // invalid: no readable frequency
        std::optional<qint64> bit;  // none: nothing written
    };
    const QVariant nessuna;
    const std::vector<Caso> casi = {
        {"USB", true, hz(14'200'000), pm::pmSSB_U},   {"usb-d", true, nessuna, pm::pmDIG_U},
        {"LSB", true, nessuna, pm::pmSSB_L},          {"LSB-D", true, nessuna, pm::pmDIG_L},
        {"CW", true, nessuna, pm::pmCW_L},            {"CWR", true, nessuna, pm::pmCW_U},
        {"CW-R", true, nessuna, pm::pmCW_U},          {"AM", true, nessuna, pm::pmAM},
        {"fm", true, nessuna, pm::pmFM},              {"SSB", true, hz(7'100'000), pm::pmSSB_L},
        {"SSB", true, hz(10'000'000), pm::pmSSB_U},   {"SSB", true, hz(9'999'999), pm::pmSSB_L},
        {"SSB", true, nessuna, pm::pmSSB_U},          {"RTTY", false, nessuna, pm::pmDIG_L},
        {"FT8", true, nessuna, pm::pmDIG_U},          {"FT8", false, nessuna, pm::pmDIG_L},
        {"PSK31", true, nessuna, pm::pmDIG_U},        {"", true, nessuna, std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE((c.modo + (c.dig_come_usbd ? " usbd" : " lsbd") + " " + c.freq.toString()).toStdString());
        Banco b;
        if (c.freq.isValid()) b.proprieta({{"Freq", c.freq}});
        EXPECT_EQ(b.rig->set_modo(c.modo, c.dig_come_usbd), c.bit.has_value());
        if (c.bit) EXPECT_EQ(b.r().registro, QStringList{QStringLiteral("put Mode=%1").arg(*c.bit)});
        else EXPECT_TRUE(b.r().registro.isEmpty());
    }
    Banco b;
    b.r().scrittura_guasta.insert(QStringLiteral("Mode"));
    EXPECT_FALSE(b.rig->set_modo(QStringLiteral("USB")));
}

TEST(OmniRig, Sintonia) {
    struct Caso {
        const char* nome;
        qint64 hz;
        std::optional<QString> modo;
        bool usa_bandplan;
        bool dig_come_usbd;
        std::optional<qint64> bit;
    };
    const std::vector<Caso> casi = {
        {"il piano di banda vince", 14'074'000, QStringLiteral("CW"), true, true, pm::pmDIG_U},
        {"piano di banda spento", 14'074'000, QStringLiteral("CW"), false, true, pm::pmCW_L},
        {"fuori dal piano: il modo dato", 15'000'000, QStringLiteral(" AM "), true, true, pm::pmAM},
        {"fuori dal piano senza modo", 15'000'000, std::nullopt, true, true, std::nullopt},
        {"modo vuoto", 15'000'000, QStringLiteral("  "), false, true, std::nullopt},
        {"FT8 in LSB dati", 7'074'000, std::nullopt, true, false, pm::pmDIG_L},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.r().metodi.insert(QStringLiteral("SetSimplexMode"));
        EXPECT_TRUE(b.rig->qsy(c.hz, c.modo, c.dig_come_usbd, c.usa_bandplan));
        QStringList attese = {QStringLiteral("call SetSimplexMode(%1)").arg(c.hz)};
        if (c.bit) attese << QStringLiteral("put Mode=%1").arg(*c.bit);
        EXPECT_EQ(b.r().registro, attese);
    }
    // A rig that refuses the frequency still gets the mode; the result is the frequency's.
    Banco b;
    b.r().scrittura_guasta.insert(QStringLiteral("Freq"));
    EXPECT_FALSE(b.rig->qsy(14'074'000, QStringLiteral("CW")));
    EXPECT_EQ(b.r().registro.last(), QStringLiteral("put Mode=%1").arg(pm::pmDIG_U));
    // ...and a rig that refuses the mode still counts as tuned.
    Banco c;
    c.r().metodi.insert(QStringLiteral("SetSimplexMode"));
    c.r().scrittura_guasta.insert(QStringLiteral("Mode"));
    EXPECT_TRUE(c.rig->qsy(14'074'000));
}

// ---- rig name and OmniRig's configuration ---------------------------------------

TEST(OmniRig, NomeDellaRadio) {
    const QByteArray ini = "[Settings]\r\nrig1 = IC-7600.INI\r\nRig2=FT-991A.ini\r\n";
    struct Caso {
        const char* nome;
        QVariant rig_type, device;
        bool connesso;
        QString ini_in;  // folder of OmniRig.ini; empty: none
        int rig_num;
        std::optional<QString> atteso;
    };
    const std::vector<Caso> casi = {
        {"RigType", QStringLiteral("  IC-7300 "), QStringLiteral("COM3"), true, {}, 1, QStringLiteral("IC-7300")},
        {"RigType vuoto: DeviceName", QStringLiteral("  "), QStringLiteral("FTDX10"), true, {}, 1, QStringLiteral("FTDX10")},
        {"vuoti: dal config", QStringLiteral(""), QVariant(), true, "C:\\OmniRig", 1, QStringLiteral("IC-7600")},
        {"non connesso: dal config in APPDATA", QVariant(), QVariant(), false, "C:\\Users\\op\\AppData\\Roaming\\OmniRig", 1,
         QStringLiteral("IC-7600")},
        {"rig 2", QVariant(), QVariant(), false, "C:\\Program Files (x86)\\Afreet\\OmniRig", 2, QStringLiteral("FT-991A")},
        {"niente", QVariant(), QVariant(), false, {}, 1, std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b(true, true, c.rig_num);
        b.f.ambiente[QStringLiteral("APPDATA")] = QStringLiteral("C:\\Users\\op\\AppData\\Roaming");
        b.f.com.guasto = !c.connesso;
        RigComFinto& r = c.rig_num == 2 ? *b.f.com.omni->rig2 : b.r();
        if (c.rig_type.isValid()) r.proprieta[QStringLiteral("RigType")] = c.rig_type;
        if (c.device.isValid()) r.proprieta[QStringLiteral("DeviceName")] = c.device;
        b.f.file.file("C:\\OmniRig\\OmniRig.exe");
        if (!c.ini_in.isEmpty()) b.f.file.file(c.ini_in + "\\OmniRig.ini", ini);
        EXPECT_EQ(b.rig->nome_radio(), c.atteso);
    }
}

TEST(OmniRig, RicercaDiOmniRigIni) {
    struct Caso {
        const char* nome;
        QList<QPair<QString, QByteArray>> file;
        QStringList illeggibili;
        std::optional<QString> atteso;
    };
    const QString appdata = QStringLiteral("C:\\Users\\op\\AppData\\Roaming");
    const std::vector<Caso> casi = {
        {"la cartella dell'eseguibile per prima",
         {{"D:\\Radio\\OmniRig.ini", "Rig1=IC-705.ini\n"}, {appdata + "\\OmniRig\\OmniRig.ini", "Rig1=IC-7600.ini\n"}},
         {},
         QStringLiteral("IC-705.ini")},
        {"APPDATA prima di Program Files",
         {{"C:\\Program Files\\OmniRig\\OmniRig.ini", "Rig1=TS-590.ini\n"},
          {appdata + "\\OmniRig\\OmniRig.ini", "Rig1=IC-7600.ini\n"}},
         {},
         QStringLiteral("IC-7600.ini")},
        {"una riga senza .ini e' saltata",
         {{appdata + "\\Afreet\\OmniRig\\OmniRig.ini", "Rig1Port=3\nRig1 = none\n  RIG1=K3.Ini  \nRig1=IC-7300.ini\n"}},
         {},
         QStringLiteral("K3.Ini")},
        {"un file illeggibile e' saltato",
         {{"D:\\Radio\\OmniRig.ini", "Rig1=IC-705.ini\n"}, {"C:\\Program Files (x86)\\OmniRig\\OmniRig.ini", "Rig1=FT-817.ini"}},
         {"D:\\Radio\\OmniRig.ini"},
         QStringLiteral("FT-817.ini")},
        {"byte non UTF-8 tolti", {{"D:\\Radio\\OmniRig.ini", "Rig1=IC-\xff" "7610.ini\n"}}, {}, QStringLiteral("IC-7610.ini")},
        {"nessuna riga Rig1", {{"D:\\Radio\\OmniRig.ini", "Rig2=IC-705.ini\n"}}, {}, std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.f.ambiente[QStringLiteral("APPDATA")] = appdata;
        b.rig->imposta_exe_path(QStringLiteral("D:\\Radio\\OmniRig.exe"));
        b.f.file.file("D:\\Radio\\OmniRig.exe");
        for (const auto& [p, d] : c.file) b.f.file.file(p, d);
        for (const QString& p : c.illeggibili) b.f.file.illeggibili.insert(test::FileFinti::chiave(p));
        EXPECT_EQ(b.rig->_radio_selezionata(), c.atteso);
    }
}

TEST(OmniRig, CartellaRigs) {
    struct Caso {
        const char* nome;
        QString rigs_path;
        QStringList cartelle;
        std::optional<QString> atteso;
    };
    const QString appdata = QStringLiteral("C:\\Users\\op\\AppData\\Roaming");
    const QString local = QStringLiteral("C:\\Users\\op\\AppData\\Local");
    const std::vector<Caso> casi = {
        {"quella dell'utente", "E:\\MieRigs", {"E:\\MieRigs", "C:\\OmniRig\\Rigs"}, QStringLiteral("E:\\MieRigs")},
        {"utente mancante: accanto all'eseguibile", "E:\\MieRigs", {"C:\\OmniRig\\Rigs"}, QStringLiteral("C:\\OmniRig\\Rigs")},
        {"Program Files prima di APPDATA", {}, {appdata + "\\OmniRig\\Rigs", "C:\\Program Files\\OmniRig\\Rigs"},
         QStringLiteral("C:\\Program Files\\OmniRig\\Rigs")},
        {"LOCALAPPDATA", {}, {local + "\\OmniRig\\Rigs"}, local + "\\OmniRig\\Rigs"},
        {"PROGRAMDATA", {}, {"C:\\ProgramData\\OmniRig\\Rigs"}, QStringLiteral("C:\\ProgramData\\OmniRig\\Rigs")},
        {"scansione: il primo nell'elenco con Rigs",
         {},
         {"C:\\Program Files\\Zeta", "C:\\Program Files\\OmniRig Tools", "C:\\Program Files\\My OMNIRIG 2\\Rigs",
          "C:\\Program Files\\OmniRig3\\Rigs"},
         QStringLiteral("C:\\Program Files\\My OMNIRIG 2\\Rigs")},
        {"scansione in LOCALAPPDATA", {}, {local + "\\Programs\\x", local + "\\HamOmniRig\\Rigs"},
         local + "\\HamOmniRig\\Rigs"},
        {"niente", {}, {"C:\\Program Files\\Altro\\Rigs"}, std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.f.ambiente = {{"APPDATA", appdata}, {"LOCALAPPDATA", local}, {"PROGRAMDATA", "C:\\ProgramData"}};
        b.f.file.file("C:\\OmniRig\\OmniRig.exe");
        b.rig->imposta_rigs_path(c.rigs_path);
        for (const QString& p : c.cartelle) b.f.file.cartella(p);
        const auto r = b.rig->_trova_cartella_rigs();
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.cartella, c.atteso);
    }
    Banco b;
    b.f.file.cartella("C:\\Program Files\\Zeta");
    b.f.file.non_elencabili.insert(test::FileFinti::chiave("C:\\Program Files"));
    const auto r = b.rig->_trova_cartella_rigs();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errore, "Accesso negato: C:\\Program Files");
}

TEST(OmniRig, ModiSupportatiDalFileRig) {
    test::FileFinti fs;
    fs.file("C:\\Rigs\\IC-7600.ini", "[pmDIG_U]\nCommand=..\n[pmSSB_L]\n[pmCW_U]\n[pmFM\n[PMAM]\n[pmCW_L];x\n");
    const auto modi = OmniRigControl::_modi_supportati_da_ini(QStringLiteral("C:\\Rigs\\IC-7600.ini"), fs);
    const QList<QPair<QString, QString>> attesi = {
        {"pmCW_U", "CW"}, {"pmCW_L", "CW"}, {"pmSSB_L", "LSB"}, {"pmDIG_U", "USB-D"}};
    EXPECT_EQ(modi, attesi);
    EXPECT_TRUE(OmniRigControl::_modi_supportati_da_ini(QStringLiteral("C:\\Rigs\\manca.ini"), fs).isEmpty());
    EXPECT_TRUE(OmniRigControl::_modi_supportati_da_ini(QString(), fs).isEmpty());
}

// ---- diagnostics ------------------------------------------------------------------

TEST(OmniRig, DiagnosticaValoriGrezzi) {
    Banco b;
    b.proprieta({{"Status", hz(4)}, {"StatusStr", QStringLiteral("On-line")}, {"Freq", hz(14'074'000)},
                 {"FreqA", hz(14'074'000)}, {"FreqB", hz(0)}, {"Mode", hz(pm::pmDIG_U)}, {"Vfo", hz(128)},
                 {"Rit", hz(0)}, {"Xit", hz(0)}});
    b.r().lettura_guasta.insert(QStringLiteral("Split"));
    EXPECT_EQ(b.rig->diagnostica(),
              "Status = 4\nStatusStr = On-line\nFreq = 14074000\nFreqA = 14074000\nFreqB = 0\nMode = 134217728\n"
              "Vfo = 128\nRit = 0\nXit = 0\nSplit = <errore: Errore lettura Split>");
    Banco spento(false, false);
    EXPECT_EQ(spento.rig->diagnostica(), "OmniRig non connesso (connetti() ha fallito).");
}

TEST(OmniRig, DiagnosticaDellaConfigurazione) {
    Banco b;
    b.f.ambiente[QStringLiteral("APPDATA")] = QStringLiteral("C:\\Users\\op\\AppData\\Roaming");
    b.f.file.file("C:\\Program Files (x86)\\Afreet\\OmniRig\\OmniRig.exe");
    b.f.file.file("C:\\Program Files (x86)\\Afreet\\OmniRig\\Rigs\\IC-7600.ini", "[pmCW_U]\n[pmCW_L]\n[pmSSB_U]\n[pmSSB_L]\n[pmDIG_U]\n");
    b.f.file.file("C:\\Users\\op\\AppData\\Roaming\\Afreet\\OmniRig\\OmniRig.ini", "[Rig1]\nRig1=IC-7600.ini\n");
    b.proprieta({{"RigType", QStringLiteral("IC-7600")}, {"DeviceName", QStringLiteral("")},
                 {"StatusStr", QStringLiteral("Rig is online")}});
    const EsitoDiagnostica d = b.rig->diagnostica_ini();
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.testo,
              "OmniRig.exe: C:\\Program Files (x86)\\Afreet\\OmniRig\\OmniRig.exe\n"
              "In esecuzione: sì\n"
              "Cartella Rigs: C:\\Program Files (x86)\\Afreet\\OmniRig\\Rigs\n"
              "RigType (COM): IC-7600\n"
              "Status (COM): Rig is online\n"
              "Radio dal config: IC-7600.ini\n"
              "Modi supportati dal file:\n"
              "  pmCW_U → CW\n  pmCW_L → CW\n  pmSSB_U → USB\n  pmSSB_L → LSB\n  pmDIG_U → USB-D");

    Banco niente(false, false);
    const EsitoDiagnostica n = niente.rig->diagnostica_ini();
    EXPECT_TRUE(n.ok);
    EXPECT_EQ(n.testo, "OmniRig.exe: NON TROVATO\nIn esecuzione: no\nCartella Rigs: NON TROVATA\nRadio dal config: NON RILEVATA");

    Banco guasto(false, false);
    guasto.f.file.cartella("C:\\Program Files (x86)\\Ham");
    guasto.f.file.non_elencabili.insert(test::FileFinti::chiave("C:\\Program Files (x86)"));
    const EsitoDiagnostica g = guasto.rig->diagnostica_ini();
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(g.testo, "Accesso negato: C:\\Program Files (x86)");
}

TEST(OmniRig, DiagnosiDelloSplit) {
    Banco b;
    b.proprieta({{"Split", hz(PM_SPLIT_OFF)}, {"Freq", hz(7'074'000)}, {"FreqA", hz(7'074'000)}});
    b.r().lettura_guasta.insert(QStringLiteral("FreqB"));
    b.r().metodi = {QStringLiteral("SetSimplexMode"), QStringLiteral("SetSplitMode")};
    const EsitoDiagnostica d = b.rig->diagnostica_split();
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.testo,
              ".Split = 65536  (hex 0x10000)\n  .Freq = 7074000\n  .FreqA = 7074000\n  .FreqB → n/d\n"
              "Metodi: SetSplitMode, SetSimplexMode");

    Banco illeggibile;
    illeggibile.r().lettura_guasta = {QStringLiteral("Split")};
    illeggibile.proprieta({{"Freq", hz(1)}, {"FreqA", hz(2)}, {"FreqB", hz(3)}});
    EXPECT_EQ(illeggibile.rig->diagnostica_split().testo,
              ".Split non leggibile (com_error)\n  .Freq = 1\n  .FreqA = 2\n  .FreqB = 3\nMetodi: ");

    Banco muto;
    muto.proprieta({{"Split", hz(PM_SPLIT_ON)}});
    muto.r().ha_metodo_guasto = true;
    const EsitoDiagnostica m = muto.rig->diagnostica_split();
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.testo, "Il server non risponde");

    Banco spento(false, false);
    const EsitoDiagnostica s = spento.rig->diagnostica_split();
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.testo, "OmniRig non connesso.");
}

TEST(OmniRig, StatoEValoreDelloSplit) {
    Banco b;
    b.proprieta({{"StatusStr", QStringLiteral("Rig is not responding")}, {"Split", hz(PM_SPLIT_ON)}, {"Mode", hz(pm::pmAM)}});
    EXPECT_EQ(b.rig->stato(), "Rig is not responding");
    EXPECT_EQ(b.rig->leggi_valore_split(), PM_SPLIT_ON);
    const EsitoCom m = b.rig->leggi_grezzo(QStringLiteral("Mode"));
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.valore.toLongLong(), pm::pmAM);
    b.r().lettura_guasta = {QStringLiteral("StatusStr"), QStringLiteral("Split")};
    EXPECT_FALSE(b.rig->stato());
    EXPECT_FALSE(b.rig->leggi_valore_split());

    Banco spento(false, false);
    EXPECT_FALSE(spento.rig->stato());
    EXPECT_FALSE(spento.rig->leggi_valore_split());
    EXPECT_FALSE(spento.rig->leggi_grezzo(QStringLiteral("Mode")).ok);
}

// A server that went away after connecting: every call fails, nothing escapes.
TEST(OmniRig, ServerScollegatoNonFaUscireNulla) {
    Banco b;
    ASSERT_TRUE(b.rig->connetti());
    for (const char* p : {"Freq", "FreqA", "FreqB", "Mode", "ModeB", "TxMode", "Split", "Vfo", "Rit", "Xit", "Status",
                          "StatusStr", "RigType", "DeviceName"}) {
        b.r().lettura_guasta.insert(QString::fromLatin1(p));
        b.r().scrittura_guasta.insert(QString::fromLatin1(p));
    }
    b.r().ha_metodo_guasto = true;
    EXPECT_NO_THROW({
        EXPECT_FALSE(b.rig->get_freq());
        EXPECT_EQ(b.rig->get_freq_ab(), std::make_pair(HzOpt{}, HzOpt{}));
        EXPECT_FALSE(b.rig->get_modo());
        EXPECT_FALSE(b.rig->is_split());
        EXPECT_FALSE(b.rig->nome_radio());
        EXPECT_FALSE(b.rig->set_freq(7'074'000));
        EXPECT_FALSE(b.rig->set_modo(QStringLiteral("CW")));
        EXPECT_FALSE(b.rig->toggle_split());
        EXPECT_FALSE(b.rig->vfo_swap());
        EXPECT_FALSE(b.rig->qsy(7'074'000, QStringLiteral("CW")));
        EXPECT_FALSE(b.rig->stato());
        EXPECT_TRUE(b.rig->diagnostica().endsWith("Split = <errore: Errore lettura Split>"));
        EXPECT_FALSE(b.rig->diagnostica_split().ok);
        EXPECT_TRUE(b.rig->diagnostica_ini().ok);
    });
    EXPECT_TRUE(b.rig->_assicura());  // failures do not disconnect
}
