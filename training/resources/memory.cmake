# The memory drills' generated material.
#
# The picture-recall drill's pictures: drawn, then scrambled byte by byte
# into the program folder's "resource/xztp/".
scrambled_pictures(xztp_pictures xztp.txt xztp "Drawing and scrambling the picture-recall drill's pictures")
