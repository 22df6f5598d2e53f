#pragma once
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <memory>

#include "platform/disk_service.h"

class QDBusMessage;

// The desktop's disk service as Linux desktops run it: udisks2 on the system D-Bus. The file
// systems are read once with the object manager's GetManagedObjects and read again whenever
// the service says something changed (a card inserted, pulled, mounted or unmounted), so no
// query waits for the bus and nothing polls. In the window every reading is sent without waiting
// for its answer, and a mount or an unmount is called from a job. A service that does not answer
// a reading in time, or answers it without objects, is not serving; it is then asked again
// every few seconds, and serves from its first full answer.
class UDisksService : public QObject, public DiskService {
    Q_OBJECT
public:
    // The service when it answers on the system bus, else null (no bus, or not installed).
    // `offerLoopDevices` offers loop devices too, which the service counts as the system's own:
    // tests stand them in for cards.
    static std::unique_ptr<UDisksService> Connect(bool offerLoopDevices = false);
    // The service to be reached later, so that nothing waits for the bus meanwhile (the window's
    // start): it does not serve, and the mount table stands in, until `Reach` found it and its
    // first reading came back.
    static std::unique_ptr<UDisksService> Unreached(bool offerLoopDevices = false);
    // Looks for the service on the system bus and sends the first reading without waiting for
    // its answer. Without a bus or a service it stays as it is: not serving, and not asked again.
    void Reach();

signals:
    // The service answered a reading (or was found absent): what it offers may have changed.
    void Answered();

public:
    bool Serving() override { return serving_; }
    bool Settling() override { return settling_; }
    std::vector<ServiceVolume> Volumes() override { return volumes_; }
    bool Mount(const std::string& object, std::string& mountPoint, std::string& error) override;
    bool Unmount(const std::string& object, std::string& error) override;
    bool PowerOff(const std::string& drive, std::string& error) override;

private slots:
    void Reload();
    void AskAgain();
    void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    explicit UDisksService(bool offerLoopDevices);
    // Follows the service's signals of what changed.
    void Listen();
    // Reads what the service offers and waits for the answer (the command line, which has no
    // window to keep answering).
    void ReadNow();
    // Calls a method of the service that takes only options and changes what it offers; the
    // offer is read again after it. False with the service's reason.
    bool Call(const std::string& object, const QString& interface, const QString& method,
              std::string& error, QDBusMessage* reply = nullptr);
    // Takes the answer to a reading of the file systems: what is offered, or that the service
    // does not serve.
    void Take(const QDBusMessage& answer);

    bool offerLoopDevices_;
    bool serving_ = false;
    bool settling_ = true;  // until the first reading was answered, or no service was found
    std::vector<ServiceVolume> volumes_;
    unsigned readings_ = 0;       // counts the readings sent, so that a late answer is not taken
    bool asking_ = false;         // a reading sent awaits its answer
    bool askAgainAfter_ = false;  // a change was told meanwhile: read again after it
    QTimer askAgain_;
};
