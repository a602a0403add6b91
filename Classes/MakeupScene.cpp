#include "MakeupScene.h"

int MakeupScene::crownselected = 1;
int MakeupScene::earringselected = 1;
int MakeupScene::cheekshadeselected = 1;
int MakeupScene::lipstickselected = 1;
int MakeupScene::eyeshadeselected = 1;
