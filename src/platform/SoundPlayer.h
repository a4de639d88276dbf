#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

class QMediaPlayer;
class QAudioOutput;

namespace trelvo {

// Plays short sound files through the default audio output. A sound that
// cannot be played (no audio device, missing codec) is skipped silently;
// play() never waits for the media back end.
class SoundPlayer : public QObject
{
    Q_OBJECT

public:
    explicit SoundPlayer(QObject *parent = nullptr);
    ~SoundPlayer() override;

    // Starts the sound from its beginning; does not wait for it to end.
    void play(const QUrl &source);

Q_SIGNALS:
    // Emitted for every play() call, whether or not a device plays it.
    void started(const QUrl &source);

private:
    QMediaPlayer *playerFor(const QUrl &source);

    QAudioOutput *m_output = nullptr;
    QHash<QUrl, QMediaPlayer *> m_players;
};

} // namespace trelvo
