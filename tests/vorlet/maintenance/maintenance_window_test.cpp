// The maintenance dialogs and the TLS dialog opened from the main window
// against a simulated gateway on loopback: the customised set saved and
// cleared, the image fetched into the backup file, the information text
// refreshed, a scanned network chosen into the window, a TLS upload.
#include "vorlet/maintenance/devinfo_dialog.h"
#include "vorlet/maintenance/maintenance_wiring.h"
#include "vorlet/maintenance/wifisouch_dialog.h"
#include "vorlet/services/tls_dialog.h"
#include "vorlet/services/tls_wiring.h"

#include "tests/vorlet/ui/window_fixture.h"
#include "vorlet/ui/device_list_model.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

using namespace vorlet;
using namespace uitest;
using testsupport::waitFor;

namespace {

struct MaintenanceBench
{
    MaintenanceBench()
    {
        WindowOptions o;
        o.configure = [this](CvorletDlg::Options &w) {
            DeviceDialogEnvironment env;
            env.clock = &clock;
            env.message = [this](QWidget *, const QString &text) { messages << text; };
            env.openFile = [this](QWidget *, const QString &) { return chosen; };
            env.localTime = [] { return QDateTime(QDate(2026, 12, 9), QTime(8, 5, 3)); };
            VipOptions image;
            image.imagePort = imagePort;
            image.backupPath = backupPath();
            addMaintenanceDialogs(w, env, image);
            addTlsDialog(w, env);
        };
        bench = std::make_unique<WindowBench>(o);
        bench->knob(0, "image-port", QByteArray::number(imagePort).constData());
    }
    template <typename D> D *open(int control)
    {
        QWidget *opener = findControl(bench->window.get(), control);
        if (auto *button = qobject_cast<QPushButton *>(opener))
            button->click();
        else if (auto *link = qobject_cast<QLabel *>(opener))
            Q_EMIT link->linkActivated(QStringLiteral("#"));
        return bench->window->findChild<D *>();
    }
    void advance(DeviceDialog *d, int ms)
    {
        clock.advance(kyvo::Millis{ms});
        d->poll();
    }

    QString backupPath() const { return files.filePath(QStringLiteral("hx-bk-cfg.bin")); }

    QTemporaryDir files;
    quint16 imagePort = freePort();
    kyvo::ManualClock clock;
    QStringList messages;
    QString chosen;
    std::unique_ptr<WindowBench> bench;
};

} // namespace

TEST(MaintenanceWindow, TheCustomisedSetIsSavedAndClearedInTheGateway)
{
    MaintenanceBench m;
    ASSERT_TRUE(m.bench->search());
    m.bench->window->controls().customDefaults->trigger();
    vip *d = m.bench->window->findChild<vip *>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->statusText(), u("最近操作:无"));
    d->saveCustom();
    ASSERT_TRUE(waitFor([&] { return m.bench->window->commands().writeAcknowledged(); }));
    m.advance(d, 100);
    EXPECT_EQ(m.messages, QStringList{u("操作成功")});
    EXPECT_EQ(m.bench->counter(0, "custom-saves"), 1);
    EXPECT_EQ(m.bench->item(0, "B8").left(2).toHex(), "8801");
    EXPECT_EQ(m.bench->item(0, "B8").mid(8, 19), QByteArray("2026-12-09 08:05:03"));
    d->clearCustom();
    ASSERT_TRUE(waitFor([&] { return m.bench->counter(0, "custom-clears") == 1; }));
    ASSERT_TRUE(waitFor([&] { return m.bench->window->commands().writeAcknowledged(); }));
    m.advance(d, 100);
    EXPECT_EQ(m.messages.last(), u("操作成功"));
    d->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(m.bench->search()); // the status line follows the next search
    m.bench->window->controls().customDefaults->trigger();
    d = m.bench->window->findChild<vip *>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->statusText(), u("最近操作:清除 时间:2026-12-09 08:05:03"));
}

TEST(MaintenanceWindow, TheParameterImageArrivesInTheBackupFile)
{
    MaintenanceBench m;
    ASSERT_TRUE(m.bench->search());
    m.bench->window->controls().customDefaults->trigger();
    vip *d = m.bench->window->findChild<vip *>();
    ASSERT_NE(d, nullptr);
    d->fetchImage();
    ASSERT_TRUE(waitFor([&] { return d->image().blocksKept() == 8; }));
    m.advance(d, 3001);
    QFile backup(m.backupPath());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), m.bench->item(0, "image"));
    EXPECT_EQ(backup.size(), 8192);
    EXPECT_EQ(m.bench->counter(0, "image-requests"), 1);
}

TEST(MaintenanceWindow, TheInformationTextIsRefreshedAndTheNameReachesTheList)
{
    MaintenanceBench m;
    ASSERT_TRUE(m.bench->search());
    auto *d = m.open<devinfo>(kDeviceInfoButton);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lineText(1049), QStringLiteral("Total Memery:2048 kb Free Memery:1024 kb(1048576)"));
    for (int i = 0; i < devinfo::kRevealClicks; ++i)
        d->clickUptime();
    qobject_cast<QCheckBox *>(findControl(d, 1051))->setChecked(true);
    QSignalSpy answered(&m.bench->window->core(), &GatewayCore::queryAnswered);
    m.advance(d, 3000);
    ASSERT_TRUE(waitFor([&] { return answered.count() == 1; }));
    m.advance(d, 1000);
    EXPECT_TRUE(d->infoText().contains(QStringLiteral("query: 1"))) << d->infoText().toStdString();
    m.advance(d, 2000);
    ASSERT_TRUE(waitFor([&] { return answered.count() == 2; }));
    m.advance(d, 1000);
    EXPECT_TRUE(d->infoText().contains(QStringLiteral("query: 2"))) << d->infoText().toStdString();
    qobject_cast<QLineEdit *>(findControl(d, 1017))->setText(u("一号车间"));
    qobject_cast<QPushButton *>(findControl(d, 1004))->click();
    const QModelIndex name = m.bench->window->deviceModel().index(0, DeviceListModel::Name);
    EXPECT_EQ(name.data().toString(), u("一号车间"));
}

TEST(MaintenanceWindow, AScannedNetworkIsChosenIntoTheWindow)
{
    MaintenanceBench m;
    ASSERT_TRUE(m.bench->search());
    choose(m.bench->window->controls().wifiMode, 1); // STA enables the link
    m.bench->window->controls().ssid->setText(QStringLiteral("Home"));
    auto *d = m.open<wifisouch>(kWifiScanLink);
    ASSERT_NE(d, nullptr);
    d->scan();
    ASSERT_TRUE(waitFor([&] { return kyvo::fieldTextLength(m.bench->record(0).wifiExtension) != 0; }));
    m.advance(d, 1000);
    ASSERT_EQ(d->list()->rowCount(), 6);
    EXPECT_EQ(d->list()->item(1, 1)->text(), u("办公室WiFi"));
    d->list()->selectRow(1);
    d->choose();
    EXPECT_EQ(m.bench->window->controls().ssid->text(), u("Home;办公室WiFi"));
    EXPECT_EQ(m.bench->window->controls().bssid->text(), QStringLiteral("5c02147e9a10"));
}

TEST(MaintenanceWindow, TheGatewayHoldsTheUploadedBundleByteForByte)
{
    MaintenanceBench m;
    ASSERT_TRUE(m.bench->search());
    QTemporaryDir &files = m.files;
    const QByteArray ca = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    const QByteArray key = "-----BEGIN PRIVATE KEY-----\nMC4C\n-----END PRIVATE KEY-----\n";
    const auto write = [&](const char *name, const QByteArray &data) {
        QFile f(files.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    };
    auto *d = m.open<tls>(kTlsLink);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->deviceSum(tls::Ca), QStringLiteral("1a2b"));
    m.chosen = write("ca.crt", ca);
    d->import(tls::Ca);
    m.chosen = write("client.key", key);
    d->import(tls::Key);
    m.bench->window->core().setScope(1); // unicast: no broadcast question
    d->upload();
    ASSERT_TRUE(waitFor([&] { return m.bench->window->commands().writeAcknowledged(); }));
    m.advance(d, 200);
    EXPECT_EQ(m.messages, QStringList{u("保存成功")});
    EXPECT_EQ(m.bench->item(0, "tls.bundle"), ca + QByteArray("\0;\0;", 4) + key);
}
