import QtQuick
import Lumavert.Ui
import Lumavert.Styles

// The intro stage's pieces, frozen at a step as a still is taken. The stage is dark in either
// appearance.
Rectangle {
    width: 720
    height: 420
    color: "#17161c"

    IntroSteps {
        x: 32
        y: 28
        width: 656
        height: 360
        delays: [0.3, 0.8, 1.4, 2.0]
        frozenStep: 3
        content: Component {
            Column {
                spacing: 16
                StageKicker { kicker: "Dictation" }
                StageHeadline { width: 600; size: 26; text: "Say it the way you think it. Lumavert writes it the way you mean it." }
                Row {
                    spacing: 24
                    VoiceWave { live: true; bars: 7; t: 1.3 }
                    VoiceWave { live: false; bars: 7 }
                }
                SpokenLine {
                    width: 600
                    size: 18
                    shown: 6
                    struck: true
                    segments: [{ text: "so ", isCut: true }, { text: "let's ", isCut: false },
                               { text: "um ", isCut: true }, { text: "ship ", isCut: false },
                               { text: "it ", isCut: false }, { text: "on Friday", isCut: false }]
                }
                Row {
                    spacing: 16
                    StageCard { width: 300; label: "Chat"; text: "Let's ship it on Friday."; bubble: true }
                    StageCard { width: 300; compact: true; label: "Mail"; text: "Hi Sam, the release goes out on Friday." }
                }
                TypingText { fullText: "Let's ship it on Friday."; running: true; frozenStep: 3; color: "#f4f2ee"; font.pixelSize: 15 }
            }
        }
    }
}
