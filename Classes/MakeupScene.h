#pragma once
// The makeup table: the chosen princess sits at a table; five category
// buttons open five scrolling grids (cheek shades, lipsticks, eye shades,
// ear rings, crowns). A colour puts a brush or lipstick in hand to paint
// onto the face; an ear ring or a crown flies to the ear or the head. Once
// one of each kind is chosen, a next button records the station and opens
// the dress-up room, which shows the choices again through the statics.
class MakeupScene {
public:
    // The last choice of each kind, read by the dress-up room. 1 until the
    // first choice; kept for the whole run of the app, across visits and
    // princesses. A crown or ear ring counts once it lands; a colour once it
    // is painted onto its part of the face.
    static int crownselected;
    static int earringselected;
    static int cheekshadeselected;
    static int lipstickselected;
    static int eyeshadeselected;
};
