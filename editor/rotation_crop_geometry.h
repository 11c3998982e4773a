#pragma once

// Geometry of the rotation-and-cropping display: the crop rectangle in the
// rotated frame (image pixels about the image's centre), its place on the
// screen, the eight handles and what dragging them or the image does.

#include <string>

// Drag modes: which edges of the crop rectangle a handle moves.
enum : int { crop_edge_top = 1, crop_edge_left = 2, crop_edge_right = 4, crop_edge_bottom = 8 };

// The handles in drawing and hit-test order: top-left, top-middle,
// top-right, left-middle, right-middle, bottom-left, bottom-middle,
// bottom-right.
constexpr int crop_handle_count = 8;
extern const int crop_handle_modes[crop_handle_count];

constexpr int crop_minimum_side = 100;

struct CropRect {
    int x, y, width, height;
};

struct CropScreenRect {
    double x, y, width, height;
};

// The image and the allocation the display shows it in.
struct RotationCropView {
    int image_width, image_height;
    double diagonal;
    int alloc_width, alloc_height;
};

// sqrt(width² + height²), computed in extended precision.
double rotation_crop_diagonal(int width, int height);
// The preview raster: the image's size halved while both sides exceed
// 500 × scale_factor.
void rotation_crop_preview_size(int width, int height, int scale_factor, int* preview_width, int* preview_height);
// The display size s: the smaller allocated side less 20.
double rotation_crop_display_size(const RotationCropView& view);
CropScreenRect rotation_crop_screen_rect(const RotationCropView& view, const CropRect& crop);

// The screen position of the handle that moves the edges in `mode`.
void rotation_crop_handle_position(const CropScreenRect& screen, int mode, double* x, double* y);
// The mode of the first handle within 4 pixels of the pointer on both
// axes, 0 when none is.
int rotation_crop_hit_handle(const CropScreenRect& screen, double pointer_x, double pointer_y);
// The pointer's distance from the edges the handle moves.
void rotation_crop_grab_offsets(const CropScreenRect& screen, int mode, double pointer_x, double pointer_y,
                                double* offset_x, double* offset_y);

// The pointer's direction about the display's centre, measured from the
// downward axis toward positive x.
double rotation_crop_pointer_direction(const RotationCropView& view, double pointer_x, double pointer_y);

// Moves the edges in `mode` toward the pointer (less the grab offsets),
// keeping the rectangle inside the diagonal square and at least 100 pixels
// on each side.
void rotation_crop_drag(const RotationCropView& view, int mode, double pointer_x, double pointer_y,
                        double offset_x, double offset_y, CropRect* crop);

// "%.1f degrees", in tenths, raised by 360 while negative.
std::string rotation_crop_angle_text(double angle);
