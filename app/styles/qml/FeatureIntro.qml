import QtQuick
import QtQuick.Controls
import Lumavert.Ui
import Lumavert.App

// The intro at the top of a page: its story plays, then folds into the one-line headline with
// "Try it", "Play again" and "Hide this intro". "Try it" opens the practice sheet unless the page
// brings its own action.
Item {
    id: root

    property string kind: "dictation"
    // "play", "line" or "hidden" in place of the stored state; empty for the stored one.
    property string forcedMode: ""
    property bool ownTry: false
    // A still picture: the story is drawn at its last step and nothing is recorded.
    property bool snapshotMode: false
    readonly property alias model: intro
    property string phase: intro.mode === "play" ? "stage" : "line"
    property bool hidden: intro.mode === "hidden"
    signal tryRequested()

    implicitHeight: hidden ? 0 : phase === "stage" ? 290 : 60
    height: implicitHeight
    visible: !hidden
    clip: true
    Behavior on implicitHeight { PageMotion {} }

    FeatureIntroModel {
        id: intro
        kind: root.kind
        forcedMode: root.forcedMode
        ownTry: root.ownTry
        onTryRequested: root.tryRequested()
    }

    // The story's stage, dark in either appearance. Only the shown phase is made: the page's
    // first frame does not wait for the other.
    Loader {
        anchors.fill: parent
        active: root.phase === "stage" && !root.hidden
        sourceComponent: Rectangle {
            id: stage
            objectName: "introStage"
            radius: 16
            color: "#17161c"

            Loader {
                id: story
                x: 28
                y: 24
                width: parent.width - 56
                height: 190
                active: root.phase === "stage"
                sourceComponent: ({
                    "dictation": dictationStory, "style": styleStory, "dictionary": dictionaryStory,
                    "snippets": snippetsStory, "writingTools": writingToolsStory,
                    "meetings": meetingsStory, "transcribe": transcribeStory, "drafts": draftsStory
                })[root.kind] || null
            }
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 28
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                spacing: 8
                FilledButton { objectName: "tryIt"; text: qsTr("Try it"); onClicked: intro.tryIt() }
                QuietButton {
                    text: qsTr("Hide this intro")
                    controlSize: "small"
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: root.hideNow()
                }
            }
            Timer {
                objectName: "storyClock"
                running: root.phase === "stage" && !root.snapshotMode
                interval: intro.duration * 1000
                onTriggered: root.fold()
            }
        }
    }
    Loader {
        anchors.fill: parent
        active: root.phase === "line" && !root.hidden
        sourceComponent: Rectangle {
            id: line
            objectName: "introLine"
            radius: 12
            color: Tokens.surface
            border.width: 0.5
            border.color: Tokens.hairline

            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32 - buttons.width
                spacing: 8
                Text {
                    id: headline
                    objectName: "introHeadline"
                    text: intro.headline
                    textFormat: Text.PlainText
                    font: Typography.sized(15, Font.DemiBold)
                    color: Tokens.ink
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, parent.width)
                }
                Text {
                    text: intro.detail
                    textFormat: Text.PlainText
                    visible: text !== ""
                    font: Typography.sized(15, Font.Normal)
                    color: Tokens.ink2
                    elide: Text.ElideRight
                    width: Math.max(0, Math.min(implicitWidth, parent.width - headline.width - 8))
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                FilledButton { text: qsTr("Try it"); onClicked: intro.tryIt() }
                QuietButton {
                    objectName: "playAgain"
                    text: qsTr("Play again")
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: root.phase = "stage"
                }
                QuietButton {
                    objectName: "hideIntro"
                    text: qsTr("Hide this intro")
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: root.hideNow()
                }
            }
        }
    }

    // Made when first asked for, and kept for its closing motion: the page's first frame does
    // not wait for it.
    Loader {
        id: sheetLoader
        active: false
        Component.onCompleted: if (intro.practiceOpen) active = true
        Connections {
            target: intro
            function onPracticeChanged() {
                if (intro.practiceOpen)
                    sheetLoader.active = true
            }
        }
        sourceComponent: PracticeSheet {
            objectName: "practiceSheet"
            parent: Overlay.overlay
            practice: intro.practice
            shown: intro.practiceOpen
            onTextEdited: text => intro.practiceTextChanged(text)
            onDone: intro.closePractice()
        }
    }

    function fold() {
        intro.storyPlayed()
        phase = "line"
    }
    function hideNow() {
        intro.hideIntro()
        hidden = true
    }

    Component {
        id: draftsStory
        DraftsStory {
            draftText: intro.draftText
            rightToLeft: intro.rightToLeft
            snapshotMode: root.snapshotMode
        }
    }
    Component {
        id: dictationStory
        DictationStory {
            objectName: "dictationStory"
            segments: intro.dictationSegments
            delays: intro.dictationDelays
            cleanText: intro.storyText
            headline: intro.headline
            detail: intro.detail
            rightToLeft: intro.rightToLeft
            snapshotMode: root.snapshotMode
        }
    }
    Component {
        id: styleStory
        StyleStory {
            objectName: "styleStory"
            examples: intro.examples.style
            headline: intro.headline
            detail: intro.detail
            rightToLeft: intro.rightToLeft
            snapshotMode: root.snapshotMode
        }
    }
    Component {
        id: dictionaryStory
        DictionaryStory {
            objectName: "dictionaryStory"
            misheard: intro.examples.dictionary.misheard
            corrected: intro.examples.dictionary.corrected
            headline: intro.headline
            detail: intro.detail
            rightToLeft: intro.rightToLeft
            snapshotMode: root.snapshotMode
        }
    }
    Component {
        id: snippetsStory
        SnippetsStory {
            objectName: "snippetsStory"
            trigger: intro.examples.snippets.trigger
            expansion: intro.examples.snippets.expansion
            headline: intro.headline
            rightToLeft: intro.rightToLeft
            snapshotMode: root.snapshotMode
        }
    }
    Component {
        id: writingToolsStory
        WritingToolsStory {
            objectName: "writingToolsStory"
            before: intro.examples.writingTools.before
            after: intro.examples.writingTools.after
            headline: intro.headline
            detail: intro.detail
            rightToLeft: intro.rightToLeft
            snapshotMode: root.snapshotMode
        }
    }
    Component {
        id: meetingsStory
        MeetingsStory {
            objectName: "meetingsStory"
            summary: intro.examples.meetings.summary
            actions: intro.examples.meetings.actions
            headline: intro.headline
            detail: intro.detail
            rightToLeft: intro.rightToLeft
            snapshotMode: root.snapshotMode
        }
    }
    Component {
        id: transcribeStory
        TranscribeStory {
            objectName: "transcribeStory"
            note: intro.examples.transcribe.note
            summary: intro.examples.transcribe.summary
            headline: intro.headline
            rightToLeft: intro.rightToLeft
            snapshotMode: root.snapshotMode
        }
    }
}
