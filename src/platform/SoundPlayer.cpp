#include "platform/SoundPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>

namespace trelvo {

SoundPlayer::SoundPlayer(QObject *parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() = default;

QMediaPlayer *SoundPlayer::playerFor(const QUrl &source)
{
    if (QMediaPlayer *player = m_players.value(source))
        return player;
    if (!m_output)
        m_output = new QAudioOutput(this);
    // One player per sound keeps each file loaded after its first use.
    auto *player = new QMediaPlayer(this);
    player->setAudioOutput(m_output);
    player->setSource(source);
    m_players.insert(source, player);
    return player;
}

void SoundPlayer::play(const QUrl &source)
{
    // Without an audio output nothing could be heard, and some media
    // back ends block while their pipeline fails to start: skip it.
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        QMediaPlayer *player = playerFor(source);
        // Rewind rather than stop(): stopping can wait on the back end, and
        // this runs on the UI thread.
        if (player->playbackState() == QMediaPlayer::PlayingState ||
            player->mediaStatus() == QMediaPlayer::EndOfMedia)
            player->setPosition(0);
        player->play();
    }
    Q_EMIT started(source);
}

} // namespace trelvo
