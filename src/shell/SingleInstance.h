// One running program per user: a later start hands its files to the running one over a local
// socket and ends, so there is one drop window and one tray icon.
#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace karvolin {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    Primary,     // this is the running program now; later starts reach FilesArrived
    HandedOver,  // a running program took the files: this start ends
    NoAnswer,    // a running program took the connection but never confirmed
  };

  // socketName: a plain name (in the temporary folder) or a full path.
  explicit SingleInstance(QString socketName = DefaultSocketName(), QObject* parent = nullptr);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Hands files (possibly none: the running program then only comes forward) to a running
  // program; where none runs, starts listening for later starts.
  [[nodiscard]] Role Claim(const QByteArrayList& files, int timeoutMs = 3000);

  // One socket per user: in $XDG_RUNTIME_DIR (private to the user) where there is one, else
  // a name with the user id in the temporary folder.
  [[nodiscard]] static QString DefaultSocketName();

 signals:
  // A later start's files, absolute paths as the system's bytes in its order; empty when it
  // gave none.
  void FilesArrived(const QByteArrayList& files);

 private:
  enum class HandOverResult { NotRunning, Delivered, NoAnswer };
  HandOverResult HandOver(const QByteArrayList& files, int timeoutMs);
  // The role a delivered or unanswered hand-over settles; nothing when no program runs.
  std::optional<Role> TryHandOver(const QByteArrayList& files, int timeoutMs);
  bool Listen();
  void Accept();
  void Receive(QLocalSocket* socket);

  QString socketName_;
  QLocalServer* server_ = nullptr;
};

}  // namespace karvolin
