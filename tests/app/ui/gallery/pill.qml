import QtQuick
import Lumavert.Ui
import Lumavert.Pill
import Lumavert.Gallery
import "parts" as G

G.Page {
    title: "The pill in each state"

    component Sample: Item {
        id: sample
        property alias kind: data.kind
        property alias locked: data.locked
        property alias words: data.words
        property alias text: data.text
        property alias symbol: data.symbol
        property alias action: data.action
        property alias partial: data.partial
        property alias phase: data.phase
        property alias agent: data.agent
        property alias slow: data.slow
        property alias micWaking: data.micWaking
        property alias elapsed: data.elapsed
        property alias level: data.level
        property alias restingOpen: data.restingOpen
        property alias restingHover: data.restingHover
        property alias recording: data.recording
        property alias progress: data.progress
        property alias correction: data.correction
        property alias islandOpen: data.islandOpen

        width: 620
        height: 92
        clip: true

        PillSample { id: data }
        PillView {
            x: (sample.width - width) / 2
            y: sample.height - 152
            model: data.model
            viewModel: data.viewModel
            restingPill: data.restingPill
            meetingIsland: data.meetingIsland
            snapshotMode: true
        }
    }

    G.Row {
        label: "Listening at a level of 0.6; waiting for the microphone"
        Sample { kind: "listening"; level: 0.6 }
        Sample { kind: "listening"; micWaking: true }
    }
    G.Row {
        label: "Listening with a live transcript; a right-to-left transcript"
        Sample { kind: "listening"; level: 0.4; partial: "so I think we should move the launch to Thursday and tell the team before lunch, then send the notes" }
        Sample { kind: "listening"; level: 0.4; partial: "שלום, אני רוצה לקבוע פגישה ליום חמישי" }
    }
    G.Row {
        label: "Hands-free at 1:15; ending with 50 seconds left"
        Sample { kind: "listening"; locked: true; elapsed: 75; level: 0.5 }
        Sample { kind: "listening"; locked: true; elapsed: 1750; level: 0.5 }
    }
    G.Row {
        label: "Processing, slow; with a phase label"
        Sample { kind: "processing"; slow: true }
        Sample { kind: "processing"; phase: "Translating" }
    }
    G.Row {
        label: "Agent listening; agent thinking; agent with a transcript"
        Sample { kind: "listening"; agent: true; level: 0.5 }
        Sample { kind: "processing"; agent: true }
        Sample { kind: "listening"; agent: true; level: 0.8; partial: "what's on my calendar tomorrow" }
    }
    G.Row {
        label: "Agent task 40 % done; a spoken correction being applied; polishing a transcript"
        Sample { kind: "processing"; agent: true; progress: 0.4; phase: "Filling the form" }
        Sample { kind: "processing"; partial: "meet at five no six"; correction: "meet at |~five |six" }
        Sample { kind: "processing"; partial: "send the draft to Ana before lunch" }
    }
    G.Row {
        label: "Landing; inserted with a count; inserted with no count"
        Sample { kind: "landing"; width: 200 }
        Sample { kind: "success"; words: 12; width: 200 }
        Sample { kind: "success"; width: 200 }
    }
    G.Row {
        label: "Notices: offline; copied with a key cap; with an action"
        Sample { kind: "notice"; text: "You're offline — dictation is queued"; width: 400 }
        Sample { kind: "notice"; text: "Copied — press Ctrl+V to paste"; width: 400 }
        Sample { kind: "notice"; text: "Edited your text"; action: "undoEdit"; width: 400 }
    }
    G.Row {
        label: "Errors: no key with an action; timed out; celebration"
        Sample { kind: "error"; text: "Add your API key to start dictating"; action: "apiKey"; width: 400 }
        Sample { kind: "error"; text: "The request timed out"; width: 400 }
        Sample { kind: "celebration"; text: "1,000 words dictated"; symbol: "checkmark.circle.fill"; width: 400 }
    }
    G.Row {
        label: "News: the weekly report; words; a streak"
        Sample { kind: "celebration"; text: "Your weekly report is ready"; symbol: "doc.text.image"; action: "openWeeklyReport"; width: 480 }
        Sample { kind: "celebration"; text: "10,000 words dictated — about 4 hours saved"; symbol: "text.word.spacing"; action: "shareAllTime"; width: 560 }
        Sample { kind: "celebration"; text: "7 days in a row — keep it going"; symbol: "flame"; action: "shareWeek"; width: 480 }
    }
    G.Row {
        label: "News: active days; last week's recap; a learned word"
        Sample { kind: "celebration"; text: "You've dictated on 50 days"; symbol: "calendar.badge.checkmark"; action: "openHome"; width: 440 }
        Sample { kind: "celebration"; text: "Last week: 2,340 words in 48 dictations"; symbol: "chart.bar"; action: "shareLastWeek"; width: 520 }
        Sample { kind: "notice"; text: "Added \u201CKubernetes\u201D to Words"; action: "undoLearn"; width: 440 }
    }
    G.Row {
        label: "Meeting notes: the island at 12:03; open with its buttons; a call offer"
        Sample { kind: "meeting"; elapsed: 723; width: 300 }
        Sample { kind: "meeting"; elapsed: 723; islandOpen: true; width: 480; height: 100 }
        Sample { kind: "suggestion"; text: "Zoom"; width: 560 }
    }
    G.Row {
        label: "A link asks for hands-free dictation"
        Sample { kind: "notice"; text: "A link wants to start hands-free dictation"; action: "startHandsFree"; width: 480 }
    }
    G.Row {
        label: "Resting: the bar; open with the hint; open during a meeting recording"
        Sample { kind: "idleDot"; width: 300; height: 110 }
        Sample { kind: "idleDot"; restingOpen: true; restingHover: "dictate"; width: 300; height: 110 }
        Sample { kind: "idleDot"; restingOpen: true; recording: true; restingHover: "meeting"; width: 300; height: 110 }
    }
}
