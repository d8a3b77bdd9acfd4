#pragma once
// Fake platform layers for the OmniRig source: a scripted COM server with
// Rig1/Rig2 property maps, a process table with tasklist/taskkill, a map
// registry, a virtual Windows folder tree, an environment and a sleeper that
// only counts. Thread-safe where the start-up worker may reach them.

#include "platform/com.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/sistema.h"
#include "radio/omnirig.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <mutex>

namespace zok::test {

// A rig object: properties, per-property failures, methods and a call log.
class RigComFinto final : public OggettoCom {
public:
    QMap<QString, QVariant> proprieta;
    QSet<QString> lettura_guasta;    // reads of these fail
    QSet<QString> scrittura_guasta;  // writes of these fail
    QSet<QString> metodi;            // methods the object has
    QSet<QString> metodi_guasti;     // calls of these fail
    bool ha_metodo_guasto = false;   // the object cannot be asked for names
    QStringList registro;            // "put Split=32768", "call SetSplitMode(14074100)"
    int letture = 0;

    EsitoCom leggi(const QString& p) override {
        ++letture;
        if (lettura_guasta.contains(p)) return EsitoCom::fallito(QStringLiteral("Errore lettura ") + p);
        if (!proprieta.contains(p)) return EsitoCom::fallito(QStringLiteral("Unknown name ") + p, QStringLiteral("DISP_E_UNKNOWNNAME"));
        return EsitoCom::riuscito(proprieta.value(p));
    }
    EsitoCom scrivi(const QString& p, const QVariant& v) override {
        registro << QStringLiteral("put %1=%2").arg(p, v.toString());
        if (scrittura_guasta.contains(p)) return EsitoCom::fallito(QStringLiteral("Errore scrittura ") + p);
        proprieta[p] = v;
        return EsitoCom::riuscito();
    }
    EsitoCom chiama(const QString& m, const QVariantList& args) override {
        QStringList a;
        for (const QVariant& v : args) a << v.toString();
        registro << QStringLiteral("call %1(%2)").arg(m, a.join(u','));
        if (!metodi.contains(m) || metodi_guasti.contains(m)) return EsitoCom::fallito(QStringLiteral("Errore metodo ") + m);
        return EsitoCom::riuscito();
    }
    EsitoCom ha_metodo(const QString& nome) override {
        if (ha_metodo_guasto) return EsitoCom::fallito(QStringLiteral("Il server non risponde"), QStringLiteral("RPC_E_DISCONNECTED"));
        return EsitoCom::riuscito(metodi.contains(nome));
    }
    // Only what was written (writes and calls), for comparisons.
    QStringList scritture() const { return registro; }
};

class OmniFinto final : public OggettoCom {
public:
    std::shared_ptr<RigComFinto> rig1 = std::make_shared<RigComFinto>();
    std::shared_ptr<RigComFinto> rig2 = std::make_shared<RigComFinto>();
    EsitoCom leggi(const QString& p) override {
        EsitoCom e = EsitoCom::riuscito();
        if (p == u"Rig1") e.oggetto = rig1;
        else if (p == u"Rig2") e.oggetto = rig2;
        else return EsitoCom::fallito(QStringLiteral("Unknown name"));
        return e;
    }
    EsitoCom scrivi(const QString&, const QVariant&) override { return EsitoCom::fallito(QStringLiteral("read-only")); }
    EsitoCom chiama(const QString&, const QVariantList&) override { return EsitoCom::fallito(QStringLiteral("no method")); }
    EsitoCom ha_metodo(const QString&) override { return EsitoCom::riuscito(false); }
};

// The process table, with what tasklist and taskkill answer on it.
class ProcessiFinti final : public Processi {
public:
    EsitoProcesso esegui(const QString& programma, const QStringList& argomenti, int timeout_ms) override {
        std::lock_guard<std::mutex> l(m);
        comandi << (QStringList{programma} + argomenti).join(u' ');
        timeout << timeout_ms;
        EsitoProcesso r;
        if (programma == u"tasklist") {
            ++tasklist;
            if (tasklist_guasto) return r;
            r.avviato = true;
            r.concluso = !tasklist_scade;
            r.codice = 0;
            r.uscita = in_esecuzione.contains(QStringLiteral("omnirig.exe"))
                           ? QByteArray("\r\nImage Name                     PID Session Name\r\n"
                                        "========================= ======== ================\r\n") +
                                 immagine_elencata + QByteArray("                  4242 Console\r\n")
                           : QByteArray("INFO: No tasks are running which match the specified criteria.\r\n");
            return r;
        }
        if (programma == u"taskkill") {
            ++taskkill;
            if (taskkill_guasto) return r;
            r.avviato = true;
            r.concluso = true;
            r.codice = in_esecuzione.remove(QStringLiteral("omnirig.exe")) ? 0 : 128;
            return r;
        }
        return r;
    }
    bool avvia(const QString& programma, const QStringList&, const QString& cartella) override {
        std::lock_guard<std::mutex> l(m);
        avviati << programma + QStringLiteral(" @ ") + cartella;
        if (avvio_guasto) return false;
        in_esecuzione.insert(programma.mid(std::max(programma.lastIndexOf(u'\\'), programma.lastIndexOf(u'/')) + 1).toLower());
        return true;
    }
    bool attivo() {
        std::lock_guard<std::mutex> l(m);
        return in_esecuzione.contains(QStringLiteral("omnirig.exe"));
    }
    void imposta_attivo(bool on) {
        std::lock_guard<std::mutex> l(m);
        if (on) in_esecuzione.insert(QStringLiteral("omnirig.exe"));
        else in_esecuzione.remove(QStringLiteral("omnirig.exe"));
    }
    int conta_tasklist() {
        std::lock_guard<std::mutex> l(m);
        return tasklist;
    }
    QStringList avviati_() {
        std::lock_guard<std::mutex> l(m);
        return avviati;
    }

    std::mutex m;
    QSet<QString> in_esecuzione;  // lower-case image names
    QByteArray immagine_elencata = "OmniRig.exe";
    QStringList comandi;
    QList<int> timeout;
    QStringList avviati;
    int tasklist = 0;
    int taskkill = 0;
    bool tasklist_guasto = false;
    bool tasklist_scade = false;
    bool taskkill_guasto = false;
    bool avvio_guasto = false;
};

// COM server: creation fails until OmniRig.exe shows in the process table
// (unless `registrato_avvia_da_solo`), or always when `guasto`.
class ComFinto final : public ClientCom {
public:
    explicit ComFinto(ProcessiFinti& p) : processi(p) {}
    bool disponibile() const override { return true; }
    EsitoCom crea(const QString& prog_id) override {
        std::lock_guard<std::mutex> l(m);
        ++creazioni;
        if (guasto || prog_id != u"OmniRig.OmniRigX") return EsitoCom::fallito(QStringLiteral("Classe non registrata"));
        if (!processi.attivo()) return EsitoCom::fallito(QStringLiteral("Server execution failed"), QStringLiteral("CO_E_SERVER_EXEC_FAILURE"));
        EsitoCom e = EsitoCom::riuscito();
        e.oggetto = omni;
        return e;
    }
    int conta_creazioni() {
        std::lock_guard<std::mutex> l(m);
        return creazioni;
    }
    ProcessiFinti& processi;
    std::mutex m;
    std::shared_ptr<OmniFinto> omni = std::make_shared<OmniFinto>();
    int creazioni = 0;
    bool guasto = false;
};

class RegistroFinto final : public Registro {
public:
    std::optional<QString> valore_predefinito_classes_root(const QString& chiave) const override {
        const auto it = valori.constFind(chiave.toLower());
        if (it == valori.constEnd()) return std::nullopt;
        return *it;
    }
    void imposta(const QString& chiave, const QString& v) { valori[chiave.toLower()] = v; }
    QHash<QString, QString> valori;
};

// A virtual Windows tree: names compared without regard to case, either
// separator accepted, folders listed in the order they were made.
class FileFinti final : public FileSistema {
public:
    static QString chiave(QString p) {
        p.replace(u'/', u'\\');
        while (p.endsWith(u'\\')) p.chop(1);
        return p.toLower();
    }
    void cartella(const QString& p) {
        QString k = chiave(p);
        QString originale = p;
        originale.replace(u'/', u'\\');
        while (originale.endsWith(u'\\')) originale.chop(1);
        if (cartelle.contains(k)) return;
        const qsizetype i = originale.lastIndexOf(u'\\');
        if (i > 0) {
            cartella(originale.left(i));
            figli[chiave(originale.left(i))] << originale.mid(i + 1);
        }
        cartelle.insert(k);
    }
    void file(const QString& p, const QByteArray& dati = {}) {
        QString originale = p;
        originale.replace(u'/', u'\\');
        const qsizetype i = originale.lastIndexOf(u'\\');
        if (i > 0) {
            cartella(originale.left(i));
            if (!file_.contains(chiave(p))) figli[chiave(originale.left(i))] << originale.mid(i + 1);
        }
        file_[chiave(p)] = dati;
    }
    bool esiste_file(const QString& p) const override { return file_.contains(chiave(p)); }
    bool esiste_cartella(const QString& p) const override { return cartelle.contains(chiave(p)); }
    ElencoCartella elenca(const QString& c) const override {
        ElencoCartella r;
        if (non_elencabili.contains(chiave(c))) {
            r.errore = QStringLiteral("Accesso negato: ") + c;
            return r;
        }
        r.ok = cartelle.contains(chiave(c));
        r.nomi = figli.value(chiave(c));
        return r;
    }
    std::optional<QByteArray> leggi(const QString& p) const override {
        if (illeggibili.contains(chiave(p)) || !file_.contains(chiave(p))) return std::nullopt;
        return file_.value(chiave(p));
    }
    QSet<QString> cartelle;
    QHash<QString, QStringList> figli;
    QHash<QString, QByteArray> file_;
    QSet<QString> non_elencabili;
    QSet<QString> illeggibili;
};

class DormienteFinto final : public Dormiente {
public:
    void dormi(int ms) override {
        std::lock_guard<std::mutex> l(m);
        attese << ms;
    }
    std::mutex m;
    QList<int> attese;
};

// All the fakes together, with the bundle the OmniRig source takes.
struct PiattaformaFinta {
    ProcessiFinti processi;
    ComFinto com{processi};
    RegistroFinto registro;
    FileFinti file;
    DormienteFinto dormiente;
    QHash<QString, QString> ambiente;
    bool windows = true;

    RigComFinto& rig1() { return *com.omni->rig1; }

    PiattaformaRig piattaforma() {
        PiattaformaRig p;
        p.windows = windows;
        p.com = &com;
        p.registro = &registro;
        p.processi = &processi;
        p.file = &file;
        p.dormiente = &dormiente;
        p.ambiente = [this](const QString& n) { return ambiente.value(n); };
        return p;
    }
};

}  // namespace zok::test
