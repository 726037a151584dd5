/*
 * The updater's main window, where the person picks the program file and the package. It can fetch
 * a descriptor and then a package from the update server, and it installs through
 * TUpgradeInstaller. FormCreate reads the install folder and server from the registry, and it
 * clears staging leftovers in that folder. A download first reads the installed version block,
 * then fetches the descriptor next to the updater. It then fetches the package into the program's
 * folder, checks that package whole, and can go on to the install.
 */
#include "UpgrWnd.h"

#include "Application.h"
#include "Common.h"
#include "Registry.h"
#include "StdCtrls.h"
#include "Upg.h"
#include "UpgradeInstaller.h"
#include "VersionDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <memory>

namespace {

void ErrorBox(const QString &text) { MessageBox(text, QString(), MB_OK | MB_ICONERROR); }

bool Ask(const QString &text) { return MessageBox(text, QString(), MB_YESNO | MB_ICONQUESTION) == mrYes; }

// What went wrong, where the person can do something about it; other failures have no reason.
QString DownloadFailureReason(HRESULT result, const TDownloadLimits &limits) {
  // MaxBytes >> 20 gives whole MiB, rounded down: 52428800 bytes gives 50.
  if (result == INET_E_CONNECTION_TIMEOUT)
    return QStringLiteral("serwer nie przysłał danych przez %1 s").arg(limits.StallSeconds);
  if (result == E_FILE_TOO_LARGE)
    return QStringLiteral("plik na serwerze jest większy niż %1 MiB").arg(limits.MaxBytes >> 20);
  if (result == INET_E_REDIRECT_FAILED)
    return QStringLiteral("serwer przekierował pobieranie więcej niż %1 razy").arg(MaxRedirects);
  return QString();
}

TFileDialogRequest OpenDialog(const QString &title, const QString &filter) {
  TFileDialogRequest request;
  request.Kind = TFileDialogKind::Open;
  request.Title = title;
  request.Filter = filter;
  return request;
}

} // namespace

// BuildControls must run first, because FormCreate writes into Lab, Path and UpgradePath.
TMainWindow::TMainWindow(QWidget *owner) : TForm(owner) {
  setObjectName(QStringLiteral("MainWindow"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  BuildControls();
  FormCreate();
}

void TMainWindow::BuildControls() {
  const auto button = [this](const char *name, const QString &caption, void (TMainWindow::*handler)()) {
    auto *b = new TButton(this, caption);
    b->setObjectName(QString::fromLatin1(name));
    // Each click runs its handler through Guarded rather than calling it directly.
    connect(b, &QPushButton::clicked, this,
            [this, handler] { Guarded(this, [this, handler] { (this->*handler)(); }); });
    return b;
  };
  Lab = new QLabel(this);
  Path = new QLineEdit(this);
  Path->setObjectName(QStringLiteral("Path"));
  PathBtn = button("PathBtn", QStringLiteral("Zmień"), &TMainWindow::PathBtnClick);
  Label2 = new QLabel(QStringLiteral("Ścieżka do pliku z upgrade'm:"), this);
  UpgradePath = new QLineEdit(this);
  UpgradePath->setObjectName(QStringLiteral("UpgradePath"));
  UpgradePathBtn = button("UpgradePathBtn", QStringLiteral("Zmień"), &TMainWindow::UpgradePathBtnClick);
  MakeUpgradeBtn =
      button("MakeUpgradeBtn", QStringLiteral("Przeprowadź upgrade"), &TMainWindow::MakeUpgradeBtnClick);
  GetUpgrade = button("GetUpgrade", QStringLiteral("Pobierz z Internetu"), &TMainWindow::GetUpgradeClick);
  // The button stays off until FormCreate finds that downloading is available.
  GetUpgrade->setEnabled(false);
  ExitBtn = button("ExitBtn", QStringLiteral("Wyjście"), &TMainWindow::ExitBtnClick);

  auto *grid = new QGridLayout(this);
  grid->addWidget(Lab, 0, 0, 1, 2);
  grid->addWidget(Path, 1, 0);
  grid->addWidget(PathBtn, 1, 1);
  grid->addWidget(Label2, 2, 0, 1, 2);
  grid->addWidget(UpgradePath, 3, 0);
  grid->addWidget(UpgradePathBtn, 3, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(MakeUpgradeBtn);
  buttons->addWidget(GetUpgrade);
  buttons->addStretch();
  buttons->addWidget(ExitBtn);
  grid->addLayout(buttons, 4, 0, 1, 2);
  Path->setMinimumWidth(360);

  // The filter is made of pairs: a caption, then its pattern, separated by '|'.
  OpenDialog1 = OpenDialog(QStringLiteral("Wskaż plik wykonywalny z programem"),
                           QStringLiteral("Programy (meridox_sec)|meridox_sec|Wszystkie pliki (*)|*"));
  OpenDialog2 = OpenDialog(QStringLiteral("Wskaż plik z upgrade'm"),
                           QStringLiteral("Upgrade programu (*.upg)|*.upg|Wszystkie pliki (*)|*"));
}

void TMainWindow::FormCreate() {
  SetCaption(QStringLiteral("Uaktualnienie programu Meridox_sec"));
  Lab->setText(QStringLiteral("Ścieżka do programu Meridox_sec:"));
  UpgradePath->setText(QStringLiteral("meridox_sec.upg"));
  TRegIniFile registry(InstallRegistryKey);
  const QString folder = registry.ReadString(InstallRegistrySection, InstallFolderValue, QString());
  // The edit shows the program inside the registered folder, and it may be empty of a folder when
  // the value is missing.
  Path->setText(AddTrailingBackslash(folder) + QStringLiteral("meridox_sec"));
  // What an install killed half-way left behind goes now, before it can pile up; without the value the
  // current folder is nobody's program folder for sure, and is left alone.
  if (!folder.isEmpty())
    TUpgradeInstaller(Path->text(), QString()).RemoveLeftovers();
  // The server address gets a trailing separator, so file names can be appended to it directly.
  FUpdateServer = AddTrailingBackslash(
      registry.ReadString(InstallRegistrySection, UpdateServerValue, DefaultUpdateServer));
  // Fetch calls through this member rather than through URLDownloadToFile itself.
  FURLDownloadToFile = URLDownloadToFile;
  GetUpgrade->setEnabled(URLDownloadAvailable());
  // The descriptor is stored beside the updater's own executable, not beside the program.
  DescriptorPath = AddTrailingBackslash(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()) +
                   QStringLiteral("meridox_sec.ver");
}

void TMainWindow::ChooseFile(TFileDialogRequest &dialog, QLineEdit *edit) {
  // The dialog opens on the edit's current text, and the edit changes only when the dialog reports
  // a choice.
  dialog.FileName = edit->text();
  if (DialogSeam().FileDialog(dialog))
    edit->setText(dialog.FileName);
}

void TMainWindow::PathBtnClick() { ChooseFile(OpenDialog1, Path); }

void TMainWindow::UpgradePathBtnClick() { ChooseFile(OpenDialog2, UpgradePath); }

void TMainWindow::ExitBtnClick() { close(); }

QString TMainWindow::DownloadErrorText() const {
  return QStringLiteral("Błąd podczas ściągania pliku. Spróbuj pobrać upgrade ponownie, jeżeli się to nie "
                        "powiedzie połącz się z serwerem: ") +
         FUpdateServer + QStringLiteral(" i pobierz upgrade bezpośrednio przy użyciu przeglądarki WWW");
}

// A download the end of the program stopped is no failure to tell the person about.
void TMainWindow::ReportDownloadError(const QString &reason) const {
  if (!Application() || !Application()->Terminated())
    ErrorBox(WithSystemReason(DownloadErrorText(), reason));
}

bool TMainWindow::Fetch(TURLGetFileWnd &window, const QString &url, const QString &fileName,
                        qint64 maxBytes) {
  window.SetURL(url);
  window.SetFileName(fileName);
  // The same limits go to the download and to DownloadFailureReason, so any message quotes the
  // numbers that applied.
  const TDownloadLimits limits{maxBytes, StallSeconds};
  QString failure;
  const HRESULT result = window.Download(
      [this, &limits, &failure](const QString &from, const QString &to, IBindStatusCallback &callback) {
        return FURLDownloadToFile(from, to, callback, limits, &failure);
      });
  if (result == S_OK)
    return true;
  // A reason the download function wrote itself comes before one taken from the result code.
  ReportDownloadError(failure.isEmpty() ? DownloadFailureReason(result, limits) : failure);
  return false;
}

bool TMainWindow::PackageArrivedWhole(const QString &package) const {
  try {
    VerifyPackage(package);
    return true;
  } catch (const EArchiveError &e) {
    ReportDownloadError(e.Message());
    return false;
  }
}

void TMainWindow::GetUpgradeClick() {
  if (!QFileInfo(Path->text()).isFile()) {
    ErrorBox(QStringLiteral("Podano błędną ścieżkę do programu"));
    return;
  }
  TVersionBlock installed;
  try {
    QByteArray image;
    // A program that cannot be read ends the download with no message.
    if (!ReadWholeFile(Path->text(), image))
      return;
    installed = ImageVersionBlock(image);
  } catch (const Exception &) {
    return; // a program without a version block: nothing to compare, nothing said
  }
  // A window of its own rather than a Qt child: Qt disables the children of a disabled window, and
  // "Przerwij" must stay usable while this one is disabled.
  auto window = std::make_unique<TURLGetFileWnd>(nullptr, QString(), QString());
  setEnabled(false);
  // Whatever happens, this window becomes usable again and the download window goes.
  auto restore = qScopeGuard([&] {
    setEnabled(true);
    window.reset();
  });
  // The descriptor and the package are both fetched through the same download window.
  if (!Fetch(*window, FUpdateServer + QStringLiteral("meridox_sec.ver"), DescriptorPath, MaxDescriptorBytes))
    return;
  QList<QByteArray> lines;
  if (!ReadDescriptorLines(DescriptorPath, lines)) {
    ErrorBox(QStringLiteral("Nie można otworzyć pliku: ") + DescriptorPath);
    return;
  }
  // The question reaches the person only through this callback. Stopped returns with no message,
  // while NotFound gets one.
  const TDescriptorResult offer = FindUpgrade(lines, installed.Major(), installed.Minor(), [] {
    return Ask(QStringLiteral("Nie znaleziono nowszej wersji programu. Kontynuować pobieranie ?"));
  });
  if (offer.Outcome == TDescriptorOutcome::Stopped)
    return;
  if (offer.Outcome == TDescriptorOutcome::NotFound) {
    ErrorBox(QStringLiteral("Nie znaleziono odpowiedniego upgrade'u"));
    return;
  }
  // The package is saved into the program's own folder, whatever the UpgradePath edit held.
  const QString package =
      AddTrailingBackslash(QFileInfo(Path->text()).absolutePath()) + QStringLiteral("meridox_sec.upg");
  // The package is verified only after a successful fetch. Either failure removes the file, so no
  // partial package is left for an install.
  if (!Fetch(*window, offer.Address, package, MaxPackageBytes) || !PackageArrivedWhole(package)) {
    QFile::remove(package);
    return;
  }
  UpgradePath->setText(package);
  // The guard is dismissed and its steps done here, so the question and any install run with this
  // window enabled and the download window gone.
  restore.dismiss();
  setEnabled(true);
  window.reset();
  if (Ask(QStringLiteral("Pobieranie pliku zakończyło się. Dokonać upgrade'u ?")))
    MakeUpgradeBtnClick();
}

void TMainWindow::MakeUpgradeBtnClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The wait cursor is restored on every way out, a thrown exception included.
  const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  QByteArray image;
  // This image is handed to Execute, which reads the program again under the install lock and
  // refuses the upgrade when the two differ.
  if (!ReadWholeFile(Path->text(), image)) {
    ErrorBox(QStringLiteral("Nie można otworzyć pliku: ") + Path->text());
    return;
  }
  TUpgradeInstaller installer(Path->text(), UpgradePath->text());
  // Execute calls this only when the offered version is not newer than the installed one.
  installer.OnConfirmNotNewer = [] {
    return Ask(QStringLiteral(
        "Dotychczasowa wersja programu jest taka sama lub nowsza od upgrade'u. Kontynuować ?"));
  };
  // A false result means the person declined, and it ends with no message.
  if (!installer.Execute(image))
    return;
  MessageBox(QStringLiteral("Upgrade został przeprowadzony poprawnie"), QString(),
             MB_OK | MB_ICONINFORMATION);
}
