// The serial link on a pseudo-terminal, with the simulator's line as the other end.
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <random>

#include "DeviceAccess.h"
#include "LineFaults.h"
#include "ProcessCpu.h"
#include "PtyLine.h"
#include "QtSerialLink.h"
#include "ReplySender.h"

using ormik::QtSerialLink;
using ormik::sim::LineFaults;
using ormik::sim::PtyLine;
using ormik::testkit::ProcessCpuSeconds;

namespace {

std::string Bytes(const char* text) {
  return std::string(text);
}

bool Send(QtSerialLink& link, const std::string& bytes) {
  return link.SendBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

class TstQtSerialLink : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<PtyLine> peer_;
  std::unique_ptr<QtSerialLink> link_;
  std::vector<std::string> chunks_;
  std::string peerGot_;

  QString linkPath() const { return dir_.filePath(QStringLiteral("ttyORMIK")); }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    peer_ = std::make_unique<PtyLine>(linkPath());
    QString error;
    if (!peer_->Plug(&error)) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    connect(peer_.get(), &PtyLine::received, this, [this](const std::string& b) { peerGot_ += b; });
    link_ = std::make_unique<QtSerialLink>(linkPath());
    link_->SetOnReceiveData([this](const std::uint8_t* data, std::int32_t size) {
      chunks_.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    });
    chunks_.clear();
    peerGot_.clear();
  }
  void cleanup() {
    link_.reset();
    peer_.reset();
  }

  void opensATerminalWithoutModemLinesAndWrites() {
    link_->OpenPort();
    QVERIFY(link_->IsOpen());
    QCOMPARE(link_->StatusText(), QStringLiteral("Порт ") + linkPath());
    QVERIFY(Send(*link_, Bytes("T0W")));
    QTRY_COMPARE(peerGot_, Bytes("T0W"));
  }

  void openingAnOpenPortKeepsItAndItsInput() {
    link_->OpenPort();
    peer_->Write("012,345");
    QTest::qWait(5);
    link_->OpenPort();
    QTRY_COMPARE(chunks_, std::vector<std::string>{"012,345"});
  }

  void discardsWhatArrivedBeforeTheOpen() {
    peer_->Write("stale bytes");
    QTest::qWait(20);
    link_->OpenPort();
    peer_->Write("012,345");
    QTRY_COMPARE(chunks_, std::vector<std::string>{"012,345"});
    // A later reply arrives next: nothing stale came between.
    peer_->Write("999,999");
    QTRY_COMPARE(chunks_.size(), std::size_t{2});
    QCOMPARE(chunks_, (std::vector<std::string>{"012,345", "999,999"}));
  }

  void deliversEachBurstAsOneEvent_data() {
    QTest::addColumn<std::string>("reply");
    QTest::addColumn<bool>("paced");
    QTest::addColumn<int>("splitMs");
    QTest::addColumn<std::vector<std::string>>("expected");
    QTest::newRow("whole") << Bytes("012,345") << false << 0 << std::vector<std::string>{"012,345"};
    // Pieces within and past the gap: in simulated time in tst_frameassembler, on this
    // line in tst_linetiming.
    QTest::newRow("20-byte burst") << Bytes("ABCDEFGHIJKLMNOPQRST") << false << 0
                                   << std::vector<std::string>{"ABCDEFGHIJKLM", "NOPQRST"};
  }
  void deliversEachBurstAsOneEvent() {
    QFETCH(std::string, reply);
    QFETCH(bool, paced);
    QFETCH(int, splitMs);
    QFETCH(std::vector<std::string>, expected);
    link_->OpenPort();
    LineFaults faults;
    faults.paced = paced;
    faults.splitMs = splitMs;
    std::mt19937 random(1);
    ormik::sim::ReplySender sender(peer_.get());
    sender.Send(ormik::sim::ShapeReply(reply, faults, random));
    QTRY_COMPARE(chunks_.size(), expected.size());
    // A later reply arrives next, as one more event: the burst was not split further.
    peer_->Write("999,999");
    QTRY_COMPARE(chunks_.size(), expected.size() + 1);
    expected.push_back("999,999");
    QCOMPARE(chunks_, expected);
  }

  void writesFailWhileClosed() {
    QVERIFY(!Send(*link_, Bytes("T0W")));
    link_->OpenPort();
    link_->ClosePort();
    QVERIFY(!link_->IsOpen());
    QVERIFY(!Send(*link_, Bytes("T0W")));
    // Opened again, the next frame is the first the line gets: nothing refused was kept.
    link_->OpenPort();
    QVERIFY(Send(*link_, Bytes("T0M")));
    QTRY_VERIFY(peerGot_.size() >= 3);
    QCOMPARE(peerGot_, Bytes("T0M"));
  }

  void aMissingDeviceIsReportedAndFoundLater() {
    peer_->Unplug();
    link_->OpenPort();
    QVERIFY(!link_->IsOpen());
    QCOMPARE(link_->StatusText(), QStringLiteral("Порт %1: нет устройства").arg(linkPath()));
    QVERIFY(!Send(*link_, Bytes("T0W")));
    QVERIFY(peer_->Plug());
    link_->OpenPort();
    QVERIFY(link_->IsOpen());
    QCOMPARE(link_->StatusText(), QStringLiteral("Порт ") + linkPath());
  }

  void aDeviceHeldByAnotherProgramIsBusy() {
    QSerialPort other(linkPath());
    if (!other.open(QIODevice::ReadWrite)) QSKIP("cannot hold the terminal for the test");
    QSignalSpy status(link_.get(), &QtSerialLink::statusChanged);
    link_->OpenPort();
    QVERIFY(!link_->IsOpen());
    QCOMPARE(link_->StatusText(),
             QStringLiteral("Порт %1: занят другой программой").arg(linkPath()));
    link_->OpenPort();
    QCOMPARE(status.count(), 1);  // one report, not one per attempt
    other.close();
    link_->OpenPort();
    QVERIFY(link_->IsOpen());
  }

  // With every descriptor in use the device's lock file cannot be opened, which Qt reports as
  // a permission error: the operator is told the program is out of open files, not that
  // another program holds the port.
  void aProgramOutOfDescriptorsSaysSo() {
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    std::vector<int> held;
    const auto release = qScopeGuard([&] {
      for (int fd : held) ::close(fd);
      ::setrlimit(RLIMIT_NOFILE, &before);
    });
    // A low limit, so that few descriptors fill it.
    rlimit low = before;
    low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 256);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
    QCOMPARE(errno, EMFILE);
    link_->OpenPort();
    const QString text = link_->StatusText();
    // Back to normal before anything else needs a descriptor.
    for (int fd : held) ::close(fd);
    held.clear();
    QVERIFY(!link_->IsOpen());
    QCOMPARE(
        text,
        QStringLiteral("Порт %1: не открывается — слишком много открытых файлов").arg(linkPath()));
    QCOMPARE(link_->Fault(), ormik::LinkFault::NoDescriptors);
    link_->OpenPort();
    QVERIFY(link_->IsOpen());
  }

  void openFailuresAreToldApart_data() {
    QTest::addColumn<int>("error");  // QSerialPort::SerialPortError
    QTest::addColumn<int>("systemError");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fault");  // LinkFault
    const int permission = QSerialPort::PermissionError;
    const QString locking = QStringLiteral("Permission error while locking the device");
    QTest::newRow("lock file, out of descriptors")
        << permission << EMFILE << locking << int(ormik::LinkFault::NoDescriptors);
    QTest::newRow("lock file, system out of files")
        << permission << ENFILE << locking << int(ormik::LinkFault::NoDescriptors);
    QTest::newRow("device, out of descriptors, said by the text")
        << int(QSerialPort::ResourceError) << 0 << QString::fromLocal8Bit(std::strerror(EMFILE))
        << int(ormik::LinkFault::NoDescriptors);
    QTest::newRow("open error, out of descriptors")
        << int(QSerialPort::OpenError) << EMFILE << QString()
        << int(ormik::LinkFault::NoDescriptors);
    QTest::newRow("held by another program")
        << permission << EAGAIN << locking << int(ormik::LinkFault::Busy);
    QTest::newRow("no such device") << int(QSerialPort::DeviceNotFoundError) << ENOENT << QString()
                                    << int(ormik::LinkFault::NoDevice);
    QTest::newRow("another failure")
        << int(QSerialPort::UnknownError) << EIO << QString() << int(ormik::LinkFault::Other);
  }
  void openFailuresAreToldApart() {
    QFETCH(int, error);
    QFETCH(int, systemError);
    QFETCH(QString, text);
    QFETCH(int, fault);
    // The pseudo-terminal is there and may be read and written: a permission error on it is
    // another program's lock.
    QCOMPARE(int(ormik::ClassifyOpenFailure(
                 linkPath(), static_cast<QSerialPort::SerialPortError>(error), systemError, text)),
             fault);
  }

  void aDeviceWithoutAccessRightsIsReported() {
    if (::geteuid() == 0) QSKIP("running as root: access rights are not enforced");
    QVERIFY(QFile::setPermissions(peer_->TerminalName(), QFileDevice::ReadOwner));
    link_->OpenPort();
    QVERIFY(!link_->IsOpen());
    QCOMPARE(link_->StatusText(), QStringLiteral("Порт %1: нет прав доступа").arg(linkPath()));
    QVERIFY2(link_->StatusHint().contains(QStringLiteral("войдите в систему заново")),
             qPrintable(link_->StatusHint()));
  }

  // The group is named only when it may read and write the device, and never root's;
  // else a udev rule that gives the device to dialout.
  void theAccessHintNamesOnlyAGroupThatHasAccess_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("namesTheGroup");
    QTest::newRow("group reads and writes (as dialout)") << 0660 << true;
    QTest::newRow("group writes only (a terminal's tty)") << 0620 << false;
    QTest::newRow("owner only") << 0600 << false;
  }
  void theAccessHintNamesOnlyAGroupThatHasAccess() {
    QFETCH(int, mode);
    QFETCH(bool, namesTheGroup);
    const QByteArray terminal = peer_->TerminalName().toLocal8Bit();
    QCOMPARE(::chmod(terminal.constData(), static_cast<mode_t>(mode)), 0);
    struct stat device {};
    QCOMPARE(::stat(terminal.constData(), &device), 0);
    const group* owner = ::getgrgid(device.st_gid);
    if (!owner) QSKIP("the terminal's group has no name here");
    const QString groupName = QString::fromLocal8Bit(owner->gr_name);
    const QString hint = ormik::AccessHint(linkPath());  // through the symlink
    QVERIFY(hint.contains(peer_->TerminalName()));
    QVERIFY2(hint.contains(QStringLiteral("войдите в систему заново")), qPrintable(hint));
    QVERIFY2(!hint.contains(QStringLiteral("-aG root")), qPrintable(hint));
    if (namesTheGroup && device.st_gid != 0) {
      QVERIFY2(hint.contains(QStringLiteral("есть у группы %1").arg(groupName)), qPrintable(hint));
      QVERIFY(hint.contains(QStringLiteral("sudo usermod -aG %1 $USER").arg(groupName)));
    } else {
      QVERIFY2(hint.contains(QStringLiteral("правилом udev")), qPrintable(hint));
      QVERIFY(hint.contains(QStringLiteral("KERNEL==\"%1\", GROUP=\"dialout\", MODE=\"0660\"")
                                .arg(QFileInfo(peer_->TerminalName()).fileName())));
      QVERIFY(!hint.contains(QStringLiteral("usermod -aG %1 ").arg(groupName)) ||
              groupName == QLatin1String("dialout"));
    }
    QCOMPARE(ormik::AccessHint(dir_.filePath(QStringLiteral("ttyNone"))), QString());
    QCOMPARE(link_->StatusHint(), QString());  // nothing is denied
  }

  void aRootOwnedDeviceIsNeverGivenToRoot() {
    // /dev/null is root's, readable and writable by all: no group hint may name root.
    const QString hint = ormik::AccessHint(QStringLiteral("/dev/null"));
    QVERIFY2(!hint.contains(QStringLiteral("-aG root")), qPrintable(hint));
    QVERIFY(hint.contains(QStringLiteral("правилом udev")));
  }

  void switchingThePortClosesNowAndTheNextOpenTakesTheNewDevice() {
    PtyLine other(dir_.filePath(QStringLiteral("ttyOther")));
    QVERIFY(other.Plug());
    std::string otherGot;
    connect(&other, &PtyLine::received, this, [&otherGot](const std::string& b) { otherGot += b; });
    link_->OpenPort();
    QVERIFY(Send(*link_, Bytes("T0W")));
    QTRY_COMPARE(peerGot_, Bytes("T0W"));

    QSignalSpy status(link_.get(), &QtSerialLink::statusChanged);
    link_->SetPortName(other.DeviceName());
    QVERIFY(!link_->IsOpen());
    QCOMPARE(link_->PortName(), other.DeviceName());
    QCOMPARE(status.count(), 1);
    QCOMPARE(link_->StatusText(), QStringLiteral("Порт ") + other.DeviceName());
    QVERIFY(!Send(*link_, Bytes("T0M")));  // closed until the next open

    link_->OpenPort();
    QVERIFY(link_->IsOpen());
    QVERIFY(Send(*link_, Bytes("T0D")));
    QTRY_COMPARE(otherGot, Bytes("T0D"));
    peer_->Write("999,999");  // the old device is no longer heard
    other.Write("012,345");
    QTRY_COMPARE(chunks_, std::vector<std::string>{"012,345"});
    // Heard after the old device's bytes were written: had its port stayed open, they
    // would be among these.
    other.Write("000,001");
    QTRY_COMPARE(chunks_, (std::vector<std::string>{"012,345", "000,001"}));
    QCOMPARE(peerGot_, Bytes("T0W"));

    link_->SetPortName(other.DeviceName());  // the same device: nothing to do
    QVERIFY(link_->IsOpen());
    QCOMPARE(status.count(), 1);
  }

  void switchingFromAMissingDeviceDropsItsFault() {
    QtSerialLink link(dir_.filePath(QStringLiteral("ttyUSB9")));
    link.OpenPort();
    QCOMPARE(link.Fault(), ormik::LinkFault::NoDevice);
    link.SetPortName(linkPath());
    QCOMPARE(link.Fault(), ormik::LinkFault::None);
    QCOMPARE(link.StatusText(), QStringLiteral("Порт ") + linkPath());
    link.OpenPort();
    QVERIFY(link.IsOpen());
  }

  void aLineThatTakesNothingFailsWritesQuicklyAndCloses() {
    // A terminal whose other end is never read fills up, as a stuck line would.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      QSKIP("no pseudo-terminal here");
    }
    QtSerialLink stuck(QString::fromLocal8Bit(::ptsname(master)));
    stuck.OpenPort();
    QVERIFY(stuck.IsOpen());
    const std::string frame = "T0W";
    bool failed = false;
    for (int i = 0; i < 200000 && !failed; ++i) failed = !Send(stuck, frame);
    // How long such a write may take is checked in tst_linetiming.
    QVERIFY2(failed, "the terminal never filled up");
    QVERIFY(stuck.IsOpen());
    QVERIFY(!Send(stuck, frame));  // refused at once while the earlier bytes wait
    // Qt reports the full driver at once; the give-up timer would close it after 1 s.
    QTRY_VERIFY_WITH_TIMEOUT(!stuck.IsOpen(), 3000);
    QCOMPARE(stuck.StatusText(), QStringLiteral("Порт %1: линия не принимает данные")
                                     .arg(QString::fromLocal8Bit(::ptsname(master))));
    ::close(master);
  }

  void aHangUpClosesThePortWithoutSpinning() {
    link_->OpenPort();
    QVERIFY(link_->IsOpen());
    const double cpuBefore = ProcessCpuSeconds();
    peer_->Unplug();  // the terminal's other end goes, as an unplugged adapter does
    QTRY_VERIFY_WITH_TIMEOUT(!link_->IsOpen(), 3000);
    QCOMPARE(link_->StatusText(), QStringLiteral("Порт %1: устройство пропало").arg(linkPath()));
    QVERIFY(!Send(*link_, Bytes("T0W")));
    QTest::qWait(1000);
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    // A link that spun on the hung-up device would take the whole second.
    QVERIFY2(cpu < 0.5, qPrintable(QStringLiteral("%1 s of CPU in 1 s").arg(cpu)));
    link_->OpenPort();
    QCOMPARE(link_->StatusText(), QStringLiteral("Порт %1: нет устройства").arg(linkPath()));
  }
};

QTEST_GUILESS_MAIN(TstQtSerialLink)
#include "tst_qtseriallink.moc"
