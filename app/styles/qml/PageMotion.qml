import QtQuick
import Lumavert.Ui

// The page's fade: the quick spring, or a short ease while motion is reduced.
MotionAnimation {
    preferred: Motion.springQuick
}
