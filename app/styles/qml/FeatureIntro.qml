import QtQuick
import QtQuick.Controls
import Lumavert.Ui
import Lumavert.App

// The intro at the top of a page: its story plays and stays at its last step; the next time the
// page opens it is the one-line headline with "Try it", "Play again" and "Hide this intro".
// Folding by itself would move everything below it under the user's pointer. "Try it" opens the
// practice sheet unless the page brings its own action.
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
    // A story plays only where it is seen: put away with its window, it starts over on return
    // rather than play out unseen and count as played.
    readonly property bool onScreen: Window.visibility !== Window.Hidden
        && Window.visibility !== Window.Minimized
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
        active: root.phase === "stage" && !root.hidden && (root.onScreen || root.snapshotMode)
        sourceComponent: Rectangle {
            id: stage
            objectName: "introStage"
            radius: 16
            color: "#17161c"

            // By address, so that only the story shown is compiled.
            Loader {
                id: story
                x: 28
                y: 24
                width: parent.width - 56
                height: 190
                Component.onCompleted: {
                    const file = root.storyFiles[root.kind]
                    if (file !== undefined)
                        setSource(file, root.storyProperties())
                }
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
                onTriggered: intro.storyPlayed()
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
    // not wait for it, nor for compiling it.
    Loader {
        id: sheetLoader
        function make() {
            if (status === Loader.Null)
                setSource("PracticeSheet.qml", {
                    objectName: "practiceSheet",
                    parent: Overlay.overlay,
                    practice: Qt.binding(() => intro.practice),
                    shown: Qt.binding(() => intro.practiceOpen)
                })
        }
        Component.onCompleted: if (intro.practiceOpen) make()
        Connections {
            target: intro
            function onPracticeChanged() {
                if (intro.practiceOpen)
                    sheetLoader.make()
            }
        }
        Connections {
            target: sheetLoader.item
            ignoreUnknownSignals: true
            function onTextEdited(text) { intro.practiceTextChanged(text) }
            function onDone() { intro.closePractice() }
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

    readonly property var storyFiles: ({
        "dictation": "DictationStory.qml", "style": "StyleStory.qml",
        "dictionary": "DictionaryStory.qml", "snippets": "SnippetsStory.qml",
        "writingTools": "WritingToolsStory.qml", "meetings": "MeetingsStory.qml",
        "transcribe": "TranscribeStory.qml", "drafts": "DraftsStory.qml"
    })
    // The shown story's properties, each bound to the intro's model.
    function storyProperties() {
        const shared = {
            objectName: root.kind + "Story",
            rightToLeft: Qt.binding(() => intro.rightToLeft),
            snapshotMode: Qt.binding(() => root.snapshotMode)
        }
        const own = {
            "dictation": {
                segments: Qt.binding(() => intro.dictationSegments),
                delays: Qt.binding(() => intro.dictationDelays),
                cleanText: Qt.binding(() => intro.storyText),
                headline: Qt.binding(() => intro.headline),
                detail: Qt.binding(() => intro.detail),
                talkKicker: Qt.binding(() => intro.talkKicker)
            },
            "style": {
                examples: Qt.binding(() => intro.examples.style),
                headline: Qt.binding(() => intro.headline),
                detail: Qt.binding(() => intro.detail)
            },
            "dictionary": {
                misheard: Qt.binding(() => intro.examples.dictionary.misheard),
                corrected: Qt.binding(() => intro.examples.dictionary.corrected),
                headline: Qt.binding(() => intro.headline),
                detail: Qt.binding(() => intro.detail)
            },
            "snippets": {
                trigger: Qt.binding(() => intro.examples.snippets.trigger),
                expansion: Qt.binding(() => intro.examples.snippets.expansion),
                headline: Qt.binding(() => intro.headline)
            },
            "writingTools": {
                before: Qt.binding(() => intro.examples.writingTools.before),
                after: Qt.binding(() => intro.examples.writingTools.after),
                headline: Qt.binding(() => intro.headline),
                detail: Qt.binding(() => intro.detail)
            },
            "meetings": {
                summary: Qt.binding(() => intro.examples.meetings.summary),
                actions: Qt.binding(() => intro.examples.meetings.actions),
                headline: Qt.binding(() => intro.headline),
                detail: Qt.binding(() => intro.detail)
            },
            "transcribe": {
                note: Qt.binding(() => intro.examples.transcribe.note),
                summary: Qt.binding(() => intro.examples.transcribe.summary),
                headline: Qt.binding(() => intro.headline)
            },
            "drafts": { draftText: Qt.binding(() => intro.draftText) }
        }[root.kind] || {}
        return Object.assign(shared, own)
    }
}
