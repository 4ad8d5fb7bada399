import QtQuick
import Lumavert.Ui
import "parts" as G

G.Page {
    title: "Waveform, thinking dots and pill glow"

    G.Row {
        label: "Pill waveform at 0, 0.3, 0.6, 1 (still frame)"
        Repeater {
            model: [0, 0.3, 0.6, 1]
            LumavertWaveform { level: modelData; bars: 13; barWidth: 2; gap: 3; maxHeight: 18; minHeight: 3; reduceMotion: true }
        }
    }
    G.Row {
        label: "Onboarding waveform at 0.4 and 1, rippling; quiet; tinted"
        LumavertWaveform { level: 0.4; bars: 13; barWidth: 4; gap: 6; maxHeight: 44; minHeight: 6; frameTime: 1000.2 }
        LumavertWaveform { level: 1; bars: 13; barWidth: 4; gap: 6; maxHeight: 44; minHeight: 6; frameTime: 1000.2 }
        LumavertWaveform { level: 0.8; bars: 13; barWidth: 4; gap: 6; maxHeight: 44; minHeight: 6; pillStyle: "quiet"; reduceMotion: true }
        LumavertWaveform { level: 0.8; bars: 13; barWidth: 4; gap: 6; maxHeight: 44; minHeight: 6; tint: Tokens.success; reduceMotion: true }
    }
    G.Row {
        label: "Agent orb at 24 and 48: silent, voice at 0.6 and 1, thinking, thinking still"
        Repeater {
            model: [24, 48]
            Row {
                spacing: 4
                AgentOrbCanvas { size: modelData; level: 0; frameTime: 2.1 }
                AgentOrbCanvas { size: modelData; level: 0.6; frameTime: 2.1 }
                AgentOrbCanvas { size: modelData; level: 1; frameTime: 2.1 }
                AgentOrbCanvas { size: modelData; thinking: true; frameTime: 2.1 }
                AgentOrbCanvas { size: modelData; thinking: true; reduceMotion: true; frameTime: 2.1 }
            }
        }
    }
    G.Row {
        label: "Thinking dots: three phases, quiet, reduce motion"
        ThinkingDots { frameTime: 0.225 }
        ThinkingDots { frameTime: 0.387 }
        ThinkingDots { frameTime: 0.549 }
        ThinkingDots { frameTime: 0.3; pillStyle: "quiet" }
        ThinkingDots { reduceMotion: true }
    }
    Repeater {
        model: ["soft", "color", "quiet"]

        G.Row {
            label: "Pill with glow, pill style " + modelData + "; dimmed"
            required property string modelData

            Item {
                width: 220; height: 70
                GlassSurface {
                    x: 24; y: 18; width: 172; height: 36; glassStyle: "pill"; pillStyle: modelData
                    LumavertWaveform { anchors.centerIn: parent; level: 0.6; bars: 13; barWidth: 2; gap: 3; maxHeight: 18; minHeight: 3; pillStyle: modelData; frameTime: 1000 }
                    PillGlow { anchors.fill: parent; radius: 18; pillStyle: modelData; snapshotMode: true }
                }
            }
            Item {
                width: 220; height: 70
                GlassSurface {
                    x: 24; y: 18; width: 172; height: 36; glassStyle: "pill"; pillStyle: modelData
                    ThinkingDots { anchors.centerIn: parent; pillStyle: modelData; frameTime: 0.3 }
                    PillGlow { anchors.fill: parent; radius: 18; pillStyle: modelData; dimmed: true; snapshotMode: true }
                }
            }
        }
    }
}
