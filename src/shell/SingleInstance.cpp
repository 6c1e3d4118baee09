#include "shell/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include <optional>

namespace karvolin {
namespace {

// Marks a message of this program (and of this message layout) on the socket.
constexpr quint32 MessageMagic = 0x4B564C32;  // "KVL2": paths as bytes
constexpr char Acknowledge = '\x06';
// A list of paths is small; anything larger is not from a start of this program.
constexpr qint64 MaxMessageBytes = qint64{4} * 1024 * 1024;

}  // namespace

std::optional<SingleInstance::Role> SingleInstance::TryHandOver(const QByteArrayList& files,
                                                                int timeoutMs) {
  switch (HandOver(files, timeoutMs)) {
    case HandOverResult::Delivered:
      return Role::HandedOver;
    case HandOverResult::NoAnswer:
      return Role::NoAnswer;
    case HandOverResult::NotRunning:
      break;
  }
  return std::nullopt;
}

SingleInstance::SingleInstance(QString socketName, QObject* parent)
    : QObject(parent), socketName_(std::move(socketName)) {}

SingleInstance::~SingleInstance() {
  if (server_ != nullptr) server_->close();
}

QString SingleInstance::DefaultSocketName() {
  const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir).isDir()) {
    return QDir(runtimeDir).filePath(QStringLiteral("karvolin.socket"));
  }
  return QStringLiteral("karvolin-%1.socket").arg(::getuid());
}

SingleInstance::Role SingleInstance::Claim(const QByteArrayList& files, int timeoutMs) {
  if (const std::optional<Role> role = TryHandOver(files, timeoutMs)) return *role;
  if (Listen()) return Role::Primary;
  // Another start may have begun listening between our look and our listen: ask it once more
  // before taking the name over from what can only be a socket left by a crashed program.
  if (const std::optional<Role> role = TryHandOver(files, timeoutMs)) return *role;
  QLocalServer::removeServer(socketName_);
  Listen();
  // Without a listening socket the program still runs; later starts then run on their own.
  return Role::Primary;
}

SingleInstance::HandOverResult SingleInstance::HandOver(const QByteArrayList& files,
                                                        int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(socketName_);
  if (!socket.waitForConnected(timeoutMs)) return HandOverResult::NotRunning;

  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  out << MessageMagic << files;
  socket.write(message);
  if (!socket.waitForBytesWritten(timeoutMs)) return HandOverResult::NoAnswer;
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(timeoutMs)) return HandOverResult::NoAnswer;
  }
  char answer = 0;
  socket.getChar(&answer);
  socket.disconnectFromServer();
  return answer == Acknowledge ? HandOverResult::Delivered : HandOverResult::NoAnswer;
}

bool SingleInstance::Listen() {
  if (server_ == nullptr) {
    server_ = new QLocalServer(this);
    // Only this user's starts may hand files over.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
  }
  return server_->listen(socketName_);
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Receive(socket); });
    if (socket->bytesAvailable() > 0) Receive(socket);
  }
}

void SingleInstance::Receive(QLocalSocket* socket) {
  if (socket->bytesAvailable() > MaxMessageBytes) {
    socket->abort();
    return;
  }
  QDataStream in(socket);
  in.setVersion(QDataStream::Qt_6_0);
  in.startTransaction();
  quint32 magic = 0;
  QByteArrayList files;
  in >> magic >> files;
  if (!in.commitTransaction()) return;  // the rest of the message is still on its way
  if (magic != MessageMagic) {
    socket->abort();
    return;
  }
  socket->putChar(Acknowledge);
  socket->flush();
  emit FilesArrived(files);
}

}  // namespace karvolin
