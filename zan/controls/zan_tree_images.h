// The tree's five default 16 x 16 images, registered under the handle names "IMGLEAF",
// "IMGCOLLAPSED", "IMGEXPANDED", "IMGBLANK" and "IMGPAPER"; index 1 is the white background.
#pragma once

// Registers the images again, building those the handle names do not lead to any more.
void zan_tree_default_images_register();
