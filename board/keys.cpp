// Zobrist key tables. Every value is a fixed constant: book files store these
// keys, so changing any of them makes existing books unreadable.
#include "board/keys.h"

#include "board/bitboard.h"

// Indexed [piece type][colour][square]; the Empty row is zero. The three
// values at Black pawn a1, White pawn a1 and White king h8 identify the table.
const u64 pieceKey[7][2][64] = {
    {{0}, {0}},
    {
        {  // Black pawn
            0x64d79b552a559d7fULL, 0xdeb32c5056d744d7ULL, 0x41df529ac6c93aa1ULL, 0x2cfa2f0ea6a10e71ULL,
            0xe5024df4863c73f1ULL, 0xc024b55df452ac17ULL, 0x977cfbc688ad5292ULL, 0x381d457609e14384ULL,
            0x3841df5f0be22c3bULL, 0x56962b657567bc18ULL, 0x66c5da1978651442ULL, 0xae1b043756d995bdULL,
            0x78303ec5eeaa7945ULL, 0xa2fdd50313b02bbdULL, 0xfa38c9361fcaff17ULL, 0x6bc52b2527f09aecULL,
            0xea6ede7f3d50e8d5ULL, 0xaa900c63f608a44aULL, 0x0ac46656a1262925ULL, 0xc32441d40c01fc5eULL,
            0x6111f43e679fd016ULL, 0x24dd9f0e197dc4b3ULL, 0xd1f55347bc85e714ULL, 0x0d8415484afb4ea4ULL,
            0xd1bdeedcf67d9cc9ULL, 0x89a98a0c173bb688ULL, 0xd2ec9547629fea30ULL, 0xedba25fe911a229fULL,
            0x000e02bf18147d64ULL, 0xb024275f5ae0be7cULL, 0x23920435f232091eULL, 0x8e977e903983fe61ULL,
            0xfe093bfe95ed01dcULL, 0x8ca3e35900d10520ULL, 0x77bd6fcea48aa4c5ULL, 0x5cb4c3353604468bULL,
            0x8f67bc616890f7bdULL, 0xd619cb1add1f33c6ULL, 0x4de6184698f6aca6ULL, 0xb6b7181003b3802dULL,
            0x8db71b09fbbd00e8ULL, 0x52192b92a67e4250ULL, 0xadef45ebec515270ULL, 0x1ffe96449819df86ULL,
            0x3184a5f2f9cb14e8ULL, 0x6cb1d808e1ba68e6ULL, 0x992546a60078ef87ULL, 0xdbc659c8c2686aadULL,
            0x4fdac073cebe330bULL, 0x04e444cd49781358ULL, 0x46cf48d6d96539a3ULL, 0xbdc5fa960ff000a8ULL,
            0x6cde95d5ca10a0a6ULL, 0x06b53eb7195b870cULL, 0x3befe4feb8065b20ULL, 0xc67911197f9c9956ULL,
            0x249663a4f1428324ULL, 0x169ebbc1c7b59fe3ULL, 0x4e83adf5141f59f1ULL, 0xb05898d86dd38acbULL,
            0x7f4c4e9b1c561283ULL, 0xb383a5f427b3353fULL, 0x4908e8a483f87810ULL, 0xb469b6b6ccb0538cULL,
        },
        {  // White pawn
            0x97f3a778e242d0cfULL, 0xa3891a5e67dc6d95ULL, 0xd6a1046e36c26ad6ULL, 0x7d382b5d34ac484fULL,
            0xf46a6b3b3862af6bULL, 0x1f6cec59479509f3ULL, 0x441ad0ff0117f303ULL, 0x2a161937f9dd7adeULL,
            0x5c4766a2202949e9ULL, 0x4a5f2880660facb5ULL, 0xf4fa261a8242264aULL, 0x28333f9b394060d8ULL,
            0x8c9536427f11c3deULL, 0x72b4ef31ab86724cULL, 0x5367f676545b2010ULL, 0xb9573747aeca0b7bULL,
            0x3aedf99a75698c02ULL, 0x353c0e2ca45c3dfaULL, 0x475a8e9b66e30913ULL, 0xe3f849e768c8effdULL,
            0xc4c6ad23fc32be2dULL, 0xd3cdb653cf5a3fb5ULL, 0x01d2ed2f4a6f84dbULL, 0xcdcaf09a3fd694e9ULL,
            0xa158d44c487ef376ULL, 0x3d1936153fa964b8ULL, 0xc14b148051038833ULL, 0xd2035eb36ed09f55ULL,
            0xaf8835316a88318fULL, 0x0c72d45014ef8a3fULL, 0x6e19c5ef52d5ab2fULL, 0xb228eca9f5ef495eULL,
            0x60062ad6694197caULL, 0x527cd65566caf70dULL, 0x5557eb5fc43d126fULL, 0xf1d3a0adb36cdffeULL,
            0x667f724416142ceaULL, 0x56e173c94c9068ccULL, 0x23613984aae003f3ULL, 0x01327539ce100c75ULL,
            0xb8055c03e281bc72ULL, 0xc0d454f33406f54cULL, 0x3c1fbfab3be01761ULL, 0x38f45102c75f7c1dULL,
            0x827c718c24f16f7fULL, 0xa4bb03224ece3f8bULL, 0x9cc663a32c970b7cULL, 0x0b3d2bef69b7d9bfULL,
            0x14443e9f8f76b8b8ULL, 0x76723baf2f19cf4fULL, 0xcefc957df170c5e9ULL, 0x0bfef7e28fb3e181ULL,
            0x1e03280097c362c8ULL, 0xb5421ffbc973cf8dULL, 0x5e56bc8db5c1fbcbULL, 0x174599d258b04113ULL,
            0x433bef5f5b4bd6dfULL, 0x7bdbe0ac19f9cb11ULL, 0xee077d057fea64fbULL, 0xb8965e33ab313481ULL,
            0x7f9a2f82ff19703bULL, 0xe6e0dc80c951a99dULL, 0x11c2cef58af9b0eaULL, 0x9e93f1822d7600d4ULL,
        },
    },
    {
        {  // Black knight
            0x60896d7e1bde5730ULL, 0x373756de0db2ded6ULL, 0x638db702d733aec8ULL, 0xf55bd948195092beULL,
            0xe9db8a0ef2afd966ULL, 0xe9e539086e85420bULL, 0xab4d9aef3b168747ULL, 0x69caf678e20ce9d3ULL,
            0xca376276365d290aULL, 0x93021566e6d5fbdaULL, 0x21839bcd4fea2b13ULL, 0x074cada0e56e3eb3ULL,
            0x38a4a8687aa978fcULL, 0x70962a3ecdb985f4ULL, 0x3b341af529c7f2d9ULL, 0x711fcdc16bab1770ULL,
            0x0a026fd1a245b5b6ULL, 0x063f4125c78c6ddfULL, 0x9fa346ad4afb5313ULL, 0x12c69fdeac34f7c0ULL,
            0xd42491f4848f191bULL, 0x66e6770ffef9bcfbULL, 0x5db249c462fbbf49ULL, 0xde1225b716bab13bULL,
            0x560fd3db3f820a98ULL, 0xf08d9b99f5a2d14bULL, 0xbc0a4f41e51a057eULL, 0x1d36543cbf0a1e40ULL,
            0xa9d99937aa2d18e6ULL, 0x0e1ca72ec90550e6ULL, 0x5fff283b996d1b0cULL, 0x904cd8b38364e963ULL,
            0x17b6dac44008a547ULL, 0x7715a253039d8a86ULL, 0x72ae2bc05df87c02ULL, 0xa1741cd5e6595177ULL,
            0xfaea98e18eaf1b8cULL, 0xc31ae39dccdc1df4ULL, 0x3372f6f3347e2bbdULL, 0xb0b9f9ec26e73188ULL,
            0xd6d2e7f0d78171a9ULL, 0x13ae2a842744c7ccULL, 0x0208cfbda5f7861fULL, 0xea017d6db3bdb3eaULL,
            0x573895b30ecd4356ULL, 0xa1ec8323308c0d0cULL, 0x664100643afca2caULL, 0x03c5b0aec32401c2ULL,
            0x7212667498bcea35ULL, 0x859812547d881eb3ULL, 0x0c1d340ba976ad6bULL, 0x7406f998f818af0bULL,
            0x1e712ea8bab0050aULL, 0x98732ff3a3b3fddfULL, 0x5a52f9c8c7686497ULL, 0x071b078500df2d7eULL,
            0xd8dcc988cc300189ULL, 0xe265e9baa86fa349ULL, 0x49afc7f52adaccb0ULL, 0xefabff1c94e71eb9ULL,
            0x4d381cb3815c9ffcULL, 0x9be99821b8d8cdbbULL, 0x22ad8acce078801eULL, 0xe6cd6c6bdce1547aULL,
        },
        {  // White knight
            0xbcbc3a92efb33afeULL, 0x528e5b4af9ead351ULL, 0x66fdccc66aead1d2ULL, 0x188a7efa06e4122eULL,
            0x5f46b51ce5868aafULL, 0x6948375c094b0e68ULL, 0x20d19dbc76f6e71fULL, 0xf3c8d99ff6cd284fULL,
            0x53014ed461e158f4ULL, 0xda56ff9948e6ea3bULL, 0x867af8f138cd32afULL, 0x692f7e4ebbe4f8fcULL,
            0xd29f0a0c1da70487ULL, 0x4a9c1021fa2fb694ULL, 0xd01a84332255b057ULL, 0x19a5515e707b6428ULL,
            0x369acf0e046c2c7eULL, 0x2902e9f11ea1b509ULL, 0xeb7ce28b1068680cULL, 0x2d88a5d1193c0b7fULL,
            0x8fb1f5504db3a488ULL, 0x6e4483238cdd56b3ULL, 0xc02a024b1d398b2dULL, 0xa812a6f9ff5008ddULL,
            0x6a7437862cc1edd3ULL, 0x3dc44dc575fe8908ULL, 0x7209afbb8be69a4cULL, 0xbe775ae1e62ea49aULL,
            0xcb563f816bfa50deULL, 0x81a841bd8923c161ULL, 0x1f791409f6595b5eULL, 0x2b3e01625b739484ULL,
            0xed4f7f984aa43679ULL, 0xde8ed3cafb11c2d9ULL, 0x97b3dec0dd710f72ULL, 0xceee01be0fee96b5ULL,
            0x78a3965305d98634ULL, 0x9adc5f351b66c048ULL, 0x00b30c142ac8891fULL, 0x248a71e21cfe4d06ULL,
            0x02d8363f8892026fULL, 0x6b23070895cc4a44ULL, 0x02cc634c8a3af7c9ULL, 0x71128eaba35b1368ULL,
            0xe4cf3adde0bf579bULL, 0xdaf6db6d089b08fdULL, 0x7c38e703fc7e9846ULL, 0xc4101fbd58d9d386ULL,
            0xb654f1db981ba101ULL, 0xa409185f076033aeULL, 0x2c07008349874761ULL, 0x592b314a714e3e9cULL,
            0x360ac8575acc4aa7ULL, 0x06a39798054fe8bfULL, 0xa694c6d4947bc62cULL, 0xe0364b4a130ae4d2ULL,
            0xcb734fc47e69fb7bULL, 0xb7daab81a5bea96fULL, 0x088a435ddf311124ULL, 0xcb8b17e2ab639f87ULL,
            0x363f9cce5730432aULL, 0x18a21cf8e789008fULL, 0x53266d91566cbd4cULL, 0xbf4b4144c8bbe398ULL,
        },
    },
    {
        {  // Black bishop
            0xfc2c12868c7c0a48ULL, 0xfd62c5617ad5127aULL, 0x1c2354fe7c787ba9ULL, 0x5c3aca58cb293665ULL,
            0x5decaf411672a3f6ULL, 0x6f814f5e4dbd0d47ULL, 0x5b22e468c54bdff5ULL, 0xbacf8c22187a6f69ULL,
            0xdefbe82f568bf3a0ULL, 0x0f7bac3a8769b16dULL, 0xf5d863b121e9413dULL, 0xe99dd2d7383d1653ULL,
            0x7694b3f19eebf57aULL, 0xef3391db6c142462ULL, 0x477269f3b1ab9b0bULL, 0xa1145d871b0feda8ULL,
            0x01a410702404f008ULL, 0x6aec60b59ceece23ULL, 0x859e7ae502549608ULL, 0x1ed68a6015274b2cULL,
            0x8635b002aa4f24cbULL, 0xd6c1aa79e5086ecfULL, 0x91230b43b8e94691ULL, 0x6e170c26681f8a0bULL,
            0xcded647288ddc338ULL, 0x1f54751c1fff210eULL, 0x9d970eb5c3b5ba7fULL, 0x9053750bfcff45a5ULL,
            0xf89f43d6f34bbf06ULL, 0x19d7024cbb49ac7eULL, 0xe47525e5d7ee2d60ULL, 0x49b6fde76cb7782fULL,
            0xcc3b515b4af80de6ULL, 0xef45d9a3e61e180aULL, 0x10ccaf474ccb8e28ULL, 0x39475cf3d29c814fULL,
            0x955367abd9652e56ULL, 0xb634111ba73d3340ULL, 0x93a71dae04a3314cULL, 0xad10f2e892c5365eULL,
            0x62caf527bbea5ed4ULL, 0x190baca955941d9eULL, 0xc9cd3bc9a503d556ULL, 0x30865f7710059392ULL,
            0x6da8ec7dd54f10acULL, 0x6b4e9498ed486928ULL, 0x9dc8dc5401b9f32cULL, 0x2401622d667b1e4eULL,
            0x6de67b36fcacbfb2ULL, 0x12ed15651c9ab47bULL, 0xff78bd988fd31722ULL, 0xb3489ff162a1829eULL,
            0x224a79855f9668e5ULL, 0xf8aab51f14f9c2daULL, 0x1a6874b1bd943133ULL, 0xf7adbdffe27e5b52ULL,
            0x37c1e072a8667064ULL, 0xd6d665a4d4314c68ULL, 0xc2c558a6cdeb1464ULL, 0xd6a793c925c5f0aaULL,
            0x345eb86992f1e118ULL, 0xd54fd4e4e72bc132ULL, 0x88f6d21ea706f2d3ULL, 0xbc0cca45d0fd8e7fULL,
        },
        {  // White bishop
            0x6744e7def4a15e96ULL, 0x5e2af785067ab737ULL, 0x0b3808412efa9670ULL, 0xc0979c4593156f88ULL,
            0x6015a434744a1e51ULL, 0xdc9adca5b347b87dULL, 0x06a780611b189467ULL, 0xab6524c6c193f985ULL,
            0xd0393bf035198033ULL, 0x6a4b1ff02772301bULL, 0x8284dc5b8c99b619ULL, 0x6eeebeff7d41f088ULL,
            0x2b29f1defc322257ULL, 0x4cb65419e22ba303ULL, 0x9889d09d5b58293cULL, 0xee9883a750d21640ULL,
            0x151cda63dd3ec1b3ULL, 0x6f5ef77d98d7a48dULL, 0x4c8ea966c7bf604eULL, 0x45fe91a311d859c9ULL,
            0xf969af99e18f4a55ULL, 0xa34010fb5f227f7bULL, 0x7c9a5d1fa0ea11cdULL, 0xabc52f0ebecfb908ULL,
            0x0b292cda9afa9440ULL, 0xa41d393ce254f78cULL, 0xe818a93364065152ULL, 0x17be1a36d1d32c4aULL,
            0x053869e47cae89f4ULL, 0x308b272eb8ea5d8fULL, 0x35a1ce86fbf4523cULL, 0xe333684c179a35e5ULL,
            0xedeea4889901415bULL, 0xc016d5ab1ee34e47ULL, 0x6485492744212bf2ULL, 0xb582e21315e336ceULL,
            0x25c697b589f02f58ULL, 0x78e7ad502f54cbbbULL, 0xdcc0e3356c2b391eULL, 0x57fef8878ddb2c95ULL,
            0x57abb02738111c7cULL, 0x7d1c4d2d2ae4e33bULL, 0x6902ad2a25985b11ULL, 0x87bfdce7e5aa8d6fULL,
            0xd7eede65b1932f8dULL, 0xbd676f02c78d35e8ULL, 0xb97b31a613706a0eULL, 0x40e68491740c5caaULL,
            0xd56ef65744d6c022ULL, 0x3e0b845e47662f7eULL, 0xdf45d42427aef6c8ULL, 0xf47679b3583b643cULL,
            0x0e3d0b7ff174bdc4ULL, 0xc3fc2e2fa5762204ULL, 0x3020db8b4fe25275ULL, 0x9ddb3c1adbffcb8cULL,
            0xe6db1a9fc59dc9c1ULL, 0x74ac294bd8ee1b89ULL, 0xb8a62bd2c2d83ea7ULL, 0x37f2776c661aeb9fULL,
            0xba9445bb2c713045ULL, 0xfdbd682f74bf5d02ULL, 0xf0cd42283496886aULL, 0xacfe4827f100c696ULL,
        },
    },
    {
        {  // Black rook
            0x4e593f8926537231ULL, 0x53b15c69c92923d0ULL, 0xccd34765ee8ec46fULL, 0x4ed9fda868b304faULL,
            0x214193232a4e77feULL, 0x34f8bcd142cc88d4ULL, 0x20ba06308b281d9dULL, 0xc5a27d323dc43917ULL,
            0xc6585d07c965a928ULL, 0x268340fe6ba333e5ULL, 0xa23e94a1ac58f21dULL, 0x4a42274e5dcaefcdULL,
            0x751fc6e26775f2f4ULL, 0x11efb9eef25f4c1cULL, 0x883cfe369b032a46ULL, 0x0f21ed59bc468daeULL,
            0xd8712736c3b056bdULL, 0x780d6648376e27caULL, 0x445c23b46d221b6bULL, 0xbf082f1b75145307ULL,
            0xdcdd0d0f4b61da6fULL, 0x98dc1c5868d381a8ULL, 0x34934d474fcab7b1ULL, 0xb3a58d249789bed6ULL,
            0x23db1a6097abae15ULL, 0xbeefe6d05adb954eULL, 0x6d7164cf4e14a213ULL, 0xe2d8926c2003f78cULL,
            0x2c4e20df4f4b40a2ULL, 0x2e471524e65f0c55ULL, 0xf1e794d55f28f6b6ULL, 0x52eba14682c36e15ULL,
            0x5a9db648842df620ULL, 0x7b90fcb9f381e45eULL, 0xdb32d525cb735d11ULL, 0x50087b52168c10b2ULL,
            0x09cc1ffb5d741913ULL, 0x34677fb0326f1cfeULL, 0x6f631d1d4b9ea616ULL, 0xe8639533468407d7ULL,
            0x0833eb3d9546f729ULL, 0x06ef196f1efb0e43ULL, 0x42bea00212cc0d11ULL, 0xfc463698c77d1806ULL,
            0xfff40ed14cf019a2ULL, 0x1b0e90a3202bb4fbULL, 0xd36441c36c5b6307ULL, 0x54b9d89c08af5744ULL,
            0xf0dcf9cf4a9d7ec5ULL, 0x0e2851f231bd0c18ULL, 0x8793d92aeb1c378cULL, 0x1741a72ec2f1bef0ULL,
            0x3019e5093af471ebULL, 0x267e260eb9c19c98ULL, 0xe794b0124317ed16ULL, 0x7f17f93dd9b74c97ULL,
            0x54a03c502c35bc2bULL, 0x734428eec34cb5acULL, 0x26ae5ddc26f8ab3dULL, 0x5a19ce17fa09306fULL,
            0x70235c59baef3abfULL, 0xb6d1608a8c8b2de1ULL, 0x8e42fd63763aea55ULL, 0xe9fcb55e31716597ULL,
        },
        {  // White rook
            0xa303792a8db5f437ULL, 0xb2a64b9f2be262c3ULL, 0xe6ceab7b42e557dfULL, 0x810620f74eb82b7aULL,
            0x63ff65b3729423e8ULL, 0x2d209a993740f362ULL, 0xda0679567bd5aae3ULL, 0xe00be0a10f92a218ULL,
            0x0e7d35c81cab2815ULL, 0xf7b58d5c11e7c9baULL, 0x992328d5b5c39973ULL, 0x46564322cd311d66ULL,
            0x1d96fffef44b0d76ULL, 0x31a8c9e8874fd01eULL, 0x0c28a5e3a38b8a26ULL, 0x0eb657e972f18f7dULL,
            0x91027ad051ff3ed4ULL, 0x6afd703a87a9fc7eULL, 0x53f04fdeea4a224cULL, 0xf012c8d9d9a83a98ULL,
            0x5a8447ee9145d8ddULL, 0x132950df131790ebULL, 0x6fe689defebd7358ULL, 0x26805aa3201b9434ULL,
            0xd114be89cf1c6401ULL, 0xe250de4ca9e20529ULL, 0xb4d6dcf4dee440baULL, 0x2a66f888f794f32dULL,
            0x4af7366ac690c6bdULL, 0x55848c285f5b65a9ULL, 0x10481dcbcba63abbULL, 0x0fbb1b076416c06aULL,
            0xae9a60965f0fcef6ULL, 0xc5a0a3e14c288ac1ULL, 0x15b7ae19f12ae5a6ULL, 0xb1a1791277cae3a4ULL,
            0xfa9c0aa22148b3e9ULL, 0x57e6681819d54ef5ULL, 0xb1a425c8e968a65bULL, 0xdce9fb5bd786f9d6ULL,
            0xeec56c6b19ca51fcULL, 0x84455d7c8a4fa55aULL, 0x5ac12fb11d9adbe6ULL, 0x5b9281a8747488f6ULL,
            0x4495803a4270e5caULL, 0x83457433dc6dde76ULL, 0x841f869055f5c994ULL, 0x7f91e3afe21ad3f1ULL,
            0x01b69e8dfe71a7bbULL, 0x28d7bb6ae4ed3475ULL, 0x4e94fe3f22964f36ULL, 0xef5887e660716719ULL,
            0x797fda13aaecf0a9ULL, 0x5bcbe1cdc6333bb9ULL, 0x44d88636513937abULL, 0x815681a69b85faa5ULL,
            0x0804ac2797ac1258ULL, 0x9211ec5db27803faULL, 0x0e870692ad1aa513ULL, 0x270ec054b9f3ced9ULL,
            0x0785b61b91822868ULL, 0x7b7466b905b96f93ULL, 0x3b2cd452dbcc8eaeULL, 0xf87c8905f31ff079ULL,
        },
    },
    {
        {  // Black queen
            0x86912140976bf4a5ULL, 0x30764efa2e8a1092ULL, 0x0ed460abecfb919aULL, 0x48a5ddc2be423b4cULL,
            0x0183b1645ca51bebULL, 0xfdf420758845e5ceULL, 0x8e1ff8cab54e83f0ULL, 0xd2e1326ab738f08bULL,
            0x9648e4b2666873c4ULL, 0x340dc84a5d6b998dULL, 0x4a462e574ee55269ULL, 0x1d5781aa525e2ba1ULL,
            0x5b14ec9c371a559aULL, 0x5167ce1a2acdea55ULL, 0xf0ee6566b1cabe6bULL, 0x3b25aad303ef0966ULL,
            0xe835da3d9001ff38ULL, 0x818d20b948014713ULL, 0x0ff3a4f438cbbf36ULL, 0xb05feb0c6a2cc82bULL,
            0x453492f7bc506f88ULL, 0xd5751c1238a81da8ULL, 0xa323c6cb5688d0beULL, 0xf53975866948cd01ULL,
            0x59d2c34c3d1e1b1aULL, 0x115284a85765a9f5ULL, 0xf765b9992331c408ULL, 0xa50e514c088f3e95ULL,
            0xeb158c7da7dfe9a7ULL, 0xa7bad91e981fed42ULL, 0xd7f2f117d4487dacULL, 0x8753b6a77a6b56d1ULL,
            0x22cf46b221fbe85aULL, 0x1688b0ad1862f066ULL, 0x7113b281434b5975ULL, 0xd3a6d95d8414cf2cULL,
            0x51fb118edac25931ULL, 0x990004bd8be61a43ULL, 0x4a27483cd1175e70ULL, 0x3161d5c143ff794aULL,
            0x45da2cbc79b133e9ULL, 0x91482d74591c6b24ULL, 0x169b95e7d019ea1aULL, 0x569fdc5704ad7676ULL,
            0x43ceeadad284e3e1ULL, 0x2af43358cbe044ffULL, 0x9e1c2964a7fe2215ULL, 0x1b1fad26d0da3dd6ULL,
            0x1c42ab1d670096c2ULL, 0xbb47dd48a0e5e337ULL, 0x4bbe6b5dc3f0d8efULL, 0xd95174648a4791e1ULL,
            0x5c837723c83f4546ULL, 0x7c81f331845dec47ULL, 0xcdf3be7dc4934007ULL, 0x0c7404e2b6353bcbULL,
            0xef6766cbd0fdc319ULL, 0xd947283e529dbfe4ULL, 0xb6a2e0aab7261378ULL, 0xf8118c70f2ba7da3ULL,
            0x27f7da6695f189beULL, 0x274813ef1858b1f3ULL, 0x5cdba89f64ddcfa4ULL, 0x1e2101f6dc6c4b4aULL,
        },
        {  // White queen
            0x48f81b2b5fc9c230ULL, 0x1253304bee3ef107ULL, 0x63c4dc9586a16883ULL, 0xa5ceb4ac7e5ebaabULL,
            0x0fa2f87cad364495ULL, 0xed69de6c84c26594ULL, 0x09321b468e75b84dULL, 0x1959457eb8d7938cULL,
            0x04ff873ebbcdd1ccULL, 0x1d2d9b636d5d26eaULL, 0x15cc77606ac1ff67ULL, 0x6fda2e1a35d4eb47ULL,
            0x0b9c185c6c907da2ULL, 0x3d8ff45e5728a2deULL, 0xb5d3922e1d3c61f7ULL, 0xf550e7f215ce7991ULL,
            0xe39ab3fb73c7d21dULL, 0x97e539d648b891ffULL, 0x4e1a4163ee60799cULL, 0xff0378e519ab1dfbULL,
            0x84438f52098f959cULL, 0xe2802a87ddc2ceb0ULL, 0xa55f8641894aec4eULL, 0xf6cf25bbd4d7aa6bULL,
            0x5ad7ec6a4cbabb6aULL, 0xcc2efe4aecf49cd5ULL, 0xaa6f6c5c63b3d007ULL, 0x8f8b677a72690a59ULL,
            0x942d9f4689282a75ULL, 0x562accb9294e6756ULL, 0xa0d72b5e0f087321ULL, 0x4f1a83c00f9ae169ULL,
            0xa819b14ce0cd4e88ULL, 0xa4c445050efdefc9ULL, 0x2ed2d62467c4926bULL, 0xe05b1948cf2be05bULL,
            0x80a03030b3f29fa0ULL, 0xdb3d08410b01a7d1ULL, 0x6a34b3ec3f0d5503ULL, 0x901dcede4491dfa5ULL,
            0x17ca4a8825275b94ULL, 0x2f2c7c7e4a70aa5aULL, 0x60cbccb97c3f0a46ULL, 0x2cbb4235558c9b64ULL,
            0x41d26d6618ab59f6ULL, 0x58a1d16e34cc8954ULL, 0xaba857da3588f275ULL, 0x8c40ce077ff205ebULL,
            0x931c8b60d17324bfULL, 0x2c4b91bf847c738cULL, 0x755d2ded3f028037ULL, 0x5d8bcb5f7f0ac4f0ULL,
            0x84b10a654498a243ULL, 0x09fc4a0253518c4cULL, 0x00c22392b017945cULL, 0xa09eb17741cd517fULL,
            0x18433b17f2941c9fULL, 0x892ac6c712fcaa7cULL, 0xa01f617b5d6afa93ULL, 0x707168a0d14af32cULL,
            0xe558d6ffc77f70c7ULL, 0x65e5845a2aea6cdcULL, 0x3ff681e0248bcc0bULL, 0x414bd5b65dde02d5ULL,
        },
    },
    {
        {  // Black king
            0xf7d24ca9501995e8ULL, 0x9728e68f145cc884ULL, 0xce29ede332b15155ULL, 0x5f6b6a99a6db3554ULL,
            0x98d9c8e00a18b802ULL, 0x56351c8bff56d0a2ULL, 0x1af4e1d777fcad59ULL, 0x96578f70a24f31d2ULL,
            0x85b554febfcc70abULL, 0x2aeeeca69ebe26c3ULL, 0x30100d97b35c01cdULL, 0xaba0e4c10dd61723ULL,
            0x5e298280d6f62c67ULL, 0x6acedbf12f738ac6ULL, 0x6c9e66cb96e31b5cULL, 0x13d68659a566ff6bULL,
            0xdced02b3ee856957ULL, 0x43426c32c943b723ULL, 0xc4490d33e848c30cULL, 0x46d227aee4f36771ULL,
            0x57a7a89e524af510ULL, 0x9627b3c5c647ac26ULL, 0x704e6571012ae5fdULL, 0x988daefafceb0770ULL,
            0x7e6afa94ab971676ULL, 0x57286ada166ee265ULL, 0xf09599087ecf6ea8ULL, 0x05180012961d78e0ULL,
            0x2bb4d3671cd6a57cULL, 0x67ed8831b2fa99c0ULL, 0x6db128c8089c922dULL, 0xd810304ed90f2337ULL,
            0xcd6abb0217679c9bULL, 0xfed13ff9603ac752ULL, 0x5241968f7280d1c2ULL, 0xd425bd36ca194e73ULL,
            0xa1dfa1fc08ff708bULL, 0x84f975acbbd863adULL, 0x3ca78c57b4ec6fb3ULL, 0x0de2886237c2f872ULL,
            0x9c60912c4fbde1c3ULL, 0x562afeac60693209ULL, 0x92d4406e23a5a8e3ULL, 0x701dc04a3e9f781eULL,
            0xf20536ed3f8aa32eULL, 0x4afeab7b0dcd35b9ULL, 0xe137df33b3fca59aULL, 0x7bb59d37544bb0a1ULL,
            0xa5711066d69b4753ULL, 0x3b609fe13bae52e6ULL, 0x7ad4a0239d4e56fbULL, 0xa4879a5e3962c6b1ULL,
            0xfa5d1e1421baca70ULL, 0x139fc89666c4cd59ULL, 0x47ee3246d5fcdbafULL, 0x1a9d7208d23c2353ULL,
            0x763039d5b9a16458ULL, 0x37bf7cdfe06feaa6ULL, 0xb75d429998c500feULL, 0x333fb0e7dc67c717ULL,
            0xd99b99bee86a115cULL, 0xe18912742278a908ULL, 0xc2ca3215de822f89ULL, 0xeb94c7e08ca669b0ULL,
        },
        {  // White king
            0xd47c614e332e7278ULL, 0x5bc5227bb310aaf6ULL, 0xc738533946238f1bULL, 0xe57ab210fd1125c0ULL,
            0xa902d1543349b661ULL, 0x25c9d96bd662c173ULL, 0xf28643ff668a1615ULL, 0x89da8b33864e8fabULL,
            0x1b44f871a98da166ULL, 0x8d81a612df6341e7ULL, 0xf47b20576e7e8278ULL, 0xd628c719abbbdd8eULL,
            0x1b22b91cd32648b8ULL, 0x34b1c3ee88924e3bULL, 0x82a0114b29a9d086ULL, 0x90c16b3c61fa2678ULL,
            0x7aabe6cdb8ca20b2ULL, 0x4feac09a0f2db0ffULL, 0xa8a237a1ff13ad5dULL, 0x24b61c1625accebdULL,
            0x8fc0f589c7950b0aULL, 0x995e101da0124f61ULL, 0x777d351c1229dfcaULL, 0x31e3e136bdd0cb73ULL,
            0xd44952f55f22c9f4ULL, 0xde8d515e687f45f1ULL, 0x4ff38903d880b18cULL, 0xdd4d7e9d1352fda4ULL,
            0xfeac817cfa88c7b4ULL, 0x2487fa2640902172ULL, 0x565b9e82d1370fbdULL, 0xcdad7336945f9784ULL,
            0x97dfad3df95eda54ULL, 0x13f473c5767badadULL, 0xbee30c67eedb9390ULL, 0xb28544f9fa4c5a8fULL,
            0x14fe41555ce94fb1ULL, 0xbc14e42850b0f3a8ULL, 0x82200017c03e5abfULL, 0x8aaaa57221ca9b1dULL,
            0xe31d75cffbd97814ULL, 0xcba61fad817157a3ULL, 0xdfa123d53896d64dULL, 0xaa508c62353c1321ULL,
            0x86fc525fc8cad9bdULL, 0xd6881d36473db7c4ULL, 0xd727c6805f7561deULL, 0xcd93e6bfb60abba6ULL,
            0xab4f7e7552552a08ULL, 0x61840c12495821adULL, 0x3e29bd23a0585c41ULL, 0xeefa3aac32ff4f67ULL,
            0x5d533230565a8780ULL, 0xebefac3ee2a7bcd3ULL, 0x93f58624e62c6322ULL, 0x59fcaedac283337eULL,
            0xf24ca6a45e23224bULL, 0xcb04a881709caa13ULL, 0xf6fd23b0d759a17dULL, 0xc13fd6b3bb71e270ULL,
            0x474f37d9948ee779ULL, 0x5eab8cd1e55d0095ULL, 0xc6e2c622bb4c8c34ULL, 0x8ad167ed38df547eULL,
        },
    },
};

namespace {
constexpr u64 CK1 = 0x71fddf9ef5b5def6ULL;  // WhiteKingside
constexpr u64 CK2 = 0xd4d61614cc333541ULL;  // WhiteQueenside
constexpr u64 CK4 = 0xd08a0694cd7f72a7ULL;  // BlackKingside
constexpr u64 CK8 = 0x686cfe3ea1889281ULL;  // BlackQueenside
}  // namespace

// A set of rights keys as the exclusive or of its single-right keys.
const u64 castleKey[16] = {
    0,                   CK1,                   CK2,                   CK1 ^ CK2,
    CK4,                 CK1 ^ CK4,             CK2 ^ CK4,             CK1 ^ CK2 ^ CK4,
    CK8,                 CK1 ^ CK8,             CK2 ^ CK8,             CK1 ^ CK2 ^ CK8,
    CK4 ^ CK8,           CK1 ^ CK4 ^ CK8,       CK2 ^ CK4 ^ CK8,       CK1 ^ CK2 ^ CK4 ^ CK8,
};

const u64 epKey[8] = {
    0x9052fed81a8ca4faULL, 0x5975ac56f0548ef1ULL, 0x588bf7d0130111aeULL, 0x9ec02036a6688a24ULL,
    0x8c9a454af9e09984ULL, 0x333ee6727bd12dcbULL, 0x9847468f925dc38cULL, 0x446ed5203696abacULL,
};

u64 computeHashKey(const Position& pos) {
    u64 key = 0;
    for (int c = Black; c <= White; ++c) {
        for (int piece = Pawn; piece <= King; ++piece) {
            Bitboard b = pos.pieces[c][piece];
            while (b) key ^= pieceKey[piece][c][popLowest(b)];
        }
    }
    if (pos.epFile) key ^= epKey[pos.epFile - 1];
    key ^= castleKey[pos.castleRights & 15];
    if (pos.sideToMove == Black) key ^= SideKey;
    return key;
}

u64 computePawnKey(const Position& pos) {
    u64 key = 0;
    for (int c = Black; c <= White; ++c) {
        Bitboard b = pos.pieces[c][Pawn];
        while (b) key ^= pieceKey[Pawn][c][popLowest(b)];
    }
    return key;
}
