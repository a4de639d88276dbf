#include "platform/SoundPlayer.h"

#include <QAudioOutput>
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
    QMediaPlayer *player = playerFor(source);
    player->stop();
    player->setPosition(0);
    player->play();
    Q_EMIT started(source);
}

} // namespace trelvo
