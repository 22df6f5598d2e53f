#include "platform_qt/udisks_service.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QThread>
#include <map>

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kLoop = QStringLiteral("org.freedesktop.UDisks2.Loop");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");

// A mount can wait for a check of the file system; longer than that is a service that hangs.
constexpr int kCallTimeoutMs = 60000;
// The service lists its file systems at once. The reading at start and after the service's
// signals waits no longer than this, so that a service that hangs holds up the window for at
// most a second; readings after that, while the service does not serve, wait for nobody.
constexpr int kReadTimeoutMs = 1000;
// How often a service that does not serve is asked again.
constexpr int kAskAgainMs = 2000;
const QString kObjectsSignature = QStringLiteral("a{oa{sa{sv}}}");

using Interfaces = std::map<QString, QVariantMap>;
using Objects = std::map<QString, Interfaces>;

// Byte strings (a device, a mount point) come with a closing NUL byte, which is no part of them.
std::string Bytes(const QVariant& value) {
    QByteArray bytes = value.toByteArray();
    while (bytes.endsWith('\0')) bytes.chop(1);
    return bytes.toStdString();
}

std::vector<std::string> ByteStrings(const QVariant& value) {
    std::vector<std::string> strings;
    if (!value.canConvert<QDBusArgument>()) return strings;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QByteArray bytes;
        argument >> bytes;
        strings.push_back(Bytes(bytes));
    }
    argument.endArray();
    return strings;
}

// The reply of GetManagedObjects: a{oa{sa{sv}}}.
Objects ReadObjects(const QDBusArgument& argument) {
    Objects objects;
    argument.beginMap();
    while (!argument.atEnd()) {
        argument.beginMapEntry();
        QDBusObjectPath path;
        argument >> path;
        Interfaces& interfaces = objects[path.path()];
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            QString name;
            QVariantMap properties;
            argument >> name >> properties;
            interfaces[name] = properties;
            argument.endMapEntry();
        }
        argument.endMap();
        argument.endMapEntry();
    }
    argument.endMap();
    return objects;
}

QString ObjectPath(const QVariant& value) { return value.value<QDBusObjectPath>().path(); }

// A file system a user may be offered: not one the service says to ignore, and not one of the
// system's own disks (a loop device only where asked for).
bool Offered(const Interfaces& interfaces, bool offerLoopDevices) {
    if (!interfaces.count(kBlock) || !interfaces.count(kFilesystem)) return false;
    const QVariantMap& block = interfaces.at(kBlock);
    if (block.value("HintIgnore").toBool()) return false;
    if (!block.value("HintSystem").toBool()) return true;
    return offerLoopDevices && interfaces.count(kLoop);
}

std::vector<ServiceVolume> OfferedVolumes(const Objects& objects, bool offerLoopDevices) {
    std::vector<ServiceVolume> volumes;
    for (const auto& [path, interfaces] : objects) {
        if (!Offered(interfaces, offerLoopDevices)) continue;
        const QVariantMap& block = interfaces.at(kBlock);
        ServiceVolume v;
        v.object = path.toStdString();
        v.device = Bytes(block.value("Device"));
        v.uuid = block.value("IdUUID").toString().toStdString();
        v.label = block.value("IdLabel").toString().toStdString();
        v.readOnly = block.value("ReadOnly").toBool();
        std::vector<std::string> mountPoints =
            ByteStrings(interfaces.at(kFilesystem).value("MountPoints"));
        if (!mountPoints.empty()) v.mountPoint = mountPoints.front();
        QString drive = ObjectPath(block.value("Drive"));
        if (drive != "/" && objects.count(drive) && objects.at(drive).count(kDrive)) {
            v.drive = drive.toStdString();
            const QVariantMap& holder = objects.at(drive).at(kDrive);
            v.canPowerOff = holder.value("CanPowerOff").toBool();
            QStringList names;
            for (const char* key : {"Vendor", "Model", "Serial"}) {
                QString name = holder.value(key).toString().trimmed();
                if (!name.isEmpty()) names << name;
            }
            v.reader = names.join(' ').toStdString();
        }
        volumes.push_back(v);
    }
    return volumes;
}

QDBusMessage ReadingOfTheObjects() {
    return QDBusMessage::createMethodCall(kService, kRoot, kObjectManager, "GetManagedObjects");
}

// Whether the system bus is there and has the service, running or started by the bus when first
// called, as desktops install it.
bool ServicePresent() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
    QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return (registered.isValid() && registered.value()) ||
           (activatable.isValid() && activatable.value().contains(kService));
}

}  // namespace

std::unique_ptr<UDisksService> UDisksService::Connect(bool offerLoopDevices) {
    if (!ServicePresent()) return nullptr;
    std::unique_ptr<UDisksService> service(new UDisksService(offerLoopDevices));
    service->Listen();
    service->ReadNow();
    return service;
}

std::unique_ptr<UDisksService> UDisksService::Unreached(bool offerLoopDevices) {
    return std::unique_ptr<UDisksService>(new UDisksService(offerLoopDevices));
}

void UDisksService::Reach() {
    // Nothing here waits for the bus: the first reading is sent, and its answer (or that there is
    // no such service) comes when it comes.
    if (!QDBusConnection::systemBus().isConnected()) {
        settling_ = false;
        emit Answered();
        return;
    }
    Listen();
    Reload();
}

UDisksService::UDisksService(bool offerLoopDevices) : offerLoopDevices_(offerLoopDevices) {
    askAgain_.setInterval(kAskAgainMs);
    connect(&askAgain_, &QTimer::timeout, this, &UDisksService::AskAgain);
}

void UDisksService::Listen() {
    QDBusConnection bus = QDBusConnection::systemBus();
    for (const char* signal : {"InterfacesAdded", "InterfacesRemoved"})
        bus.connect(kService, kRoot, kObjectManager, signal, this, SLOT(Reload()));
    // A mount or unmount by anyone changes a file system's mount points.
    bus.connect(kService, QString(), kProperties, "PropertiesChanged", this,
                SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
}

void UDisksService::OnPropertiesChanged(const QString& interface, const QVariantMap&,
                                        const QStringList&) {
    if (interface == kFilesystem || interface == kBlock || interface == kDrive) Reload();
}

void UDisksService::ReadNow() {
    ++readings_;
    Take(QDBusConnection::systemBus().call(ReadingOfTheObjects(), QDBus::Block, kReadTimeoutMs));
}

void UDisksService::Reload() {
    // One reading at a time; a change told meanwhile is read once that one is answered, so the
    // last change is always read and a burst of signals costs two readings.
    if (asking_) {
        askAgainAfter_ = true;
        return;
    }
    asking_ = true;
    unsigned reading = ++readings_;
    QDBusPendingCall pending =
        QDBusConnection::systemBus().asyncCall(ReadingOfTheObjects(), kReadTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, reading](QDBusPendingCallWatcher* answered) {
                asking_ = false;
                // A reading taken since then (a store's own, after a mount) is more recent.
                if (reading == readings_) Take(answered->reply());
                answered->deleteLater();
                if (askAgainAfter_) {
                    askAgainAfter_ = false;
                    Reload();
                }
            });
}

void UDisksService::AskAgain() { Reload(); }

void UDisksService::Take(const QDBusMessage& answer) {
    Objects objects;
    if (answer.type() == QDBusMessage::ReplyMessage && answer.signature() == kObjectsSignature)
        objects = ReadObjects(answer.arguments().at(0).value<QDBusArgument>());
    serving_ = !objects.empty();
    settling_ = false;
    volumes_ = OfferedVolumes(objects, offerLoopDevices_);
    emit Answered();
    // A service that does not serve is asked again in the background; the mount table serves
    // meanwhile, without a word (the program keeps no log). Where the bus has no such service
    // at all, nobody is asked again.
    bool absent = answer.type() == QDBusMessage::ErrorMessage &&
                  answer.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
    if (serving_ || absent) {
        askAgain_.stop();
        return;
    }
    if (!askAgain_.isActive()) askAgain_.start();
}

bool UDisksService::Call(const std::string& object, const QString& interface, const QString& method,
                         std::string& error, QDBusMessage* reply) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, QString::fromStdString(object), interface, method);
    call.setArguments({QVariantMap()});  // no options
    // The user may be asked to allow it, as for any program of the desktop.
    call.setInteractiveAuthorizationAllowed(true);
    QDBusMessage answer = QDBusConnection::systemBus().call(call, QDBus::Block, kCallTimeoutMs);
    // What changed is read at once, without waiting for the service's signal. A job (the window
    // never calls here on its own thread) reads it on its own thread and hands it to the
    // service's, ahead of the job's end: when the window learns that the job ended, it knows
    // the mount too.
    if (QThread::currentThread() == thread()) {
        ReadNow();
    } else {
        QDBusMessage objects =
            QDBusConnection::systemBus().call(ReadingOfTheObjects(), QDBus::Block, kReadTimeoutMs);
        QMetaObject::invokeMethod(
            this,
            [this, objects] {
                ++readings_;  // a reading still under way is older than this one
                Take(objects);
            },
            Qt::QueuedConnection);
    }
    if (answer.type() == QDBusMessage::ReplyMessage) {
        if (reply) *reply = answer;
        return true;
    }
    error = answer.errorMessage().toStdString();
    if (error.empty()) error = answer.errorName().toStdString();
    return false;
}

bool UDisksService::Mount(const std::string& object, std::string& mountPoint, std::string& error) {
    QDBusMessage reply;
    if (!Call(object, kFilesystem, "Mount", error, &reply)) return false;
    mountPoint = reply.arguments().value(0).toString().toStdString();
    return true;
}

bool UDisksService::Unmount(const std::string& object, std::string& error) {
    return Call(object, kFilesystem, "Unmount", error);
}

bool UDisksService::PowerOff(const std::string& drive, std::string& error) {
    return Call(drive, kDrive, "PowerOff", error);
}
