/*
 * Adapts the media layer's ClipPlayer to the interface the clip editor drives. Commands pass
 * through to the player, and its signals come back as the onTick, onEnd and onFailed callbacks.
 * The only state added here is a waiting play request: play() sets it while the item is loading,
 * and reaching ready, a failure, pause() or a new item clears it.
 */
#include "editing/ClipEditorPlayer.h"

#include "media/ClipPlayer.h"

#include <QObject>

namespace glimmet {

namespace {

class MediaPlayer final : public ClipEditorPlayer {
public:
    MediaPlayer() {
        QObject::connect(&m_player, &media::ClipPlayer::ticked, [this] {
            if (onTick) onTick();
        });
        QObject::connect(&m_player, &media::ClipPlayer::reachedEnd, [this] {
            if (onEnd) onEnd();
        });
        QObject::connect(&m_player, &media::ClipPlayer::statusChanged, [this] {
            if (failed()) {
                // Dropped before onFailed runs, so the observer doesn't find running() true
                // because of a request that can no longer be met.
                m_wantsPlay = false;
                if (onFailed) onFailed();
            } else if (m_wantsPlay && m_player.status() == media::ClipPlayer::Status::ready) {
                // Spent before play(), so one request starts the player once, even if the status
                // changes again.
                m_wantsPlay = false;
                m_player.play();
            }
        });
    }

    void setItem(const media::Composition& composition) override {
        // A request made for the previous item must not start the new one when it becomes ready.
        m_wantsPlay = false;
        m_player.setItem(media::ClipPlayerItem::of(composition));
    }
    bool hasItem() const override { return m_player.status() != media::ClipPlayer::Status::empty; }
    bool failed() const override { return m_player.status() == media::ClipPlayer::Status::failed; }
    media::MediaTime currentTime() const override { return m_player.currentTime(); }
    // A waiting request counts as running, so a play pressed during loading shows at once.
    bool running() const override { return m_player.playing() || m_wantsPlay; }
    // A player still opening its pictures starts once they are open, as a platform player would.
    void play() override {
        if (m_player.status() == media::ClipPlayer::Status::loading)
            m_wantsPlay = true;
        else
            m_player.play();
    }
    void pause() override {
        // Without this, a pause during loading would be undone as soon as the item is ready.
        m_wantsPlay = false;
        m_player.pause();
    }
    void setMuted(bool muted) override { m_player.setMuted(muted); }
    void setForwardEnd(std::optional<media::MediaTime> end) override { m_player.setForwardEnd(end); }
    void seek(media::MediaTime time, std::function<void()> completion) override {
        m_player.seek(time, [completion = std::move(completion)](bool) {
            if (completion) completion();
        });
    }
    media::ClipPlayer* picture() override { return &m_player; }

private:
    media::ClipPlayer m_player;
    bool m_wantsPlay = false;
};

}  // namespace

std::unique_ptr<ClipEditorPlayer> makeClipEditorPlayer() { return std::make_unique<MediaPlayer>(); }

}  // namespace glimmet
