#pragma once

#include "companion/CompanionPeer.h"
#include "devices/preview/LivePreview.h"
#include "devices/session/Invitation.h"
#include "devices/session/Pairing.h"
#include "devices/wireless/Receiver.h"
#include "store/ActiveWriters.h"

#include "devices/wireless/AvahiTools.h"
#include "support/KeptSample.h"
#include "support/MemoryKeychain.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A receiver on loopback with a memory keychain and a temporary Captures folder, recording every
// status text, change and pairing request it reports.
class ReceiverFixture : public ::testing::Test {
protected:
    using Receiver = glimmet::Receiver;
    using Phase = glimmet::Receiver::Phase;
    using Message = glimmet::Message;
    using CompanionPeer = glimmet::testing::CompanionPeer;

    void SetUp() override {
        receiver = std::make_unique<Receiver>(keychain);
        receiver->setCapturesFolder(capturesFolder());
        receiver->setListenAddress(QHostAddress::LocalHost);
        receiver->setWriters(writers);
        receiver->onCapture = [this](const QString& path, const QImage& picture) {
            captures.append(path);
            pictures.append(picture);
        };
        receiver->onChange = [this] { changes.append(receiver->phase()); };
        receiver->onPairingRequest = [this](bool requested) { requests.append(requested); };
        QObject::connect(receiver.get(), &Receiver::messageChanged, [this] { messages.append(receiver->message()); });
    }

    void TearDown() override {
        receiver->end();
        receiver.reset();
        // Lets the links, listeners and browsers dropped with deleteLater go.
        spinFor(50);
    }

    QString capturesFolder() const { return temp.file("Captures"); }
    QStringList capturedFiles() const {
        return QDir(capturesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Starts listening and waits for the invitation listener to be advertised.
    bool listenForInvitation() {
        receiver->listen();
        if (!waitUntil([&] { return receiver->invitation().has_value(); }, kDaemonWait)) return false;
        // What the pairing code shows.
        keepSample(QStringLiteral("invitation"), receiver->invitation()->toJsonBytes());
        return true;
    }

    // Connects the peer with the invitation's code and waits until the companion said ready.
    bool pair(CompanionPeer& peer) {
        if (!receiver->invitation()) return false;
        const glimmet::Invitation invitation = *receiver->invitation();
        peer.connectTo(QHostAddress::LocalHost, invitation.port, invitation.pairing.code);
        return waitUntil([&] { return receiver->phase() == Phase::ready; }, kDaemonWait);
    }

    // The companion says ready again once a capture was acknowledged, as the phone app does.
    static void readyAfterReceived(CompanionPeer& peer) {
        QObject::connect(&peer, &CompanionPeer::messageReceived, &peer, [&peer](Message kind, const QByteArray&) {
            if (kind == Message::received) peer.send(Message::ready);
        });
    }

    TempFolder temp;
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    std::shared_ptr<glimmet::ActiveWriters> writers = glimmet::ActiveWriters::create();
    std::unique_ptr<Receiver> receiver;
    QStringList messages;
    QList<Phase> changes;
    QList<bool> requests;
    QStringList captures;
    QList<QImage> pictures;
};
