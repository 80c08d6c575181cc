#!/usr/bin/python3
"""Spoken voices of the skin: the card-play voices for male and female players
(CardSound/MaleSound/<name>.mp3, CardSound/FemaleSound/female_<name>.mp3) and the quick-chat phrase
voices (chatsound/<n>.mp3 and the voice group of the stand-in hall, chatsound/group_1/<n>.mp3)."""

import os
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
import soundlib as S  # noqa: E402

MALE = ("cmn", 42, 165)
FEMALE = ("cmn+f3", 62, 170)
MALE_ALT = ("cmn+m3", 36, 155)
FEMALE_ALT = ("cmn+f2", 70, 160)

# The hall id of the stand-in hall, whose phrase voices live in chatsound/group_<id>/.
HALL_VOICE_GROUP = 1

RANK_WORDS = ["三", "四", "五", "六", "七", "八", "九", "十", "J", "Q", "K", "A", "二"]
RANK_NAMES = ["3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A", "2"]


def card_voices():
    """Voice name -> spoken text, for every name the table speaks."""
    v = {}
    for name, word in zip(RANK_NAMES, RANK_WORDS):
        v[name] = word
        v[name * 2] = "对" + word
        v[name * 3] = "三个" + word
    v["joker_xiao"] = "小王"
    v["joker_da"] = "大王"
    v["joker_xiaodui"] = "对小王"
    v["joker_dadui"] = "对大王"
    v.update({
        "shunzi": "顺子", "liandui": "连对", "feiji": "飞机",
        "Boom": "炸弹", "Boom2": "炸！", "tianwangzha": "天王炸", "wangzha": "王炸",
        "taopai": "套牌", "boomya0": "炸你呀", "boomya1": "再炸", "boomya2": "压死你", "boomya3": "炸回去",
        "dashang": "大上", "guanshang": "管上", "daniyidian": "大你一点",
        "yaobuqi": "要不起", "guo": "过", "buyao": "不要",
    })
    return v


PHRASES = [
    "快点出牌呀，脑子转快点嘛。", "万水千山总是情，点个赞儿行不行。", "人艰不拆呀，网络真是太差了。",
    "这牌打的不早不晚，不多不少，好牌。", "这么烂的牌你们不用安慰我了，我想静静。", "要不炸晕了，还能不能愉快的玩耍了。",
    "我掐指一算，你这是命里欠炸呀。", "不好打就过呗，后面还有人。", "不好意思，出错牌了。",
    "坑了个爹的，这是让我一打三吗？", "相识便是缘分，姑娘，再来几盘可好？", "手下留情了，怎么都打我了？",
    "小生先行告退，我们改天再战。", "嗨，美女，这张大王是你掉的吗？", "君子报仇，十局不晚。",
    "辛辛苦苦这么多年，一夜回到解放前，呜呜呜~",
    "快点吧，牌都长蘑菇了。", "我打牌这么有爱，能点个赞吗？", "人间不拆呀，网络真是太差了。",
    "哎呦喂，这牌打的太好了，忍不住要给你个赞", "哎，看到这首烂牌，累觉不爱。", "要不炸晕了，还能不能愉快的玩耍了。",
    "你饿不饿，要不要我打炸弹给你吃。", "别磨蹭了，不好打就让我们出呗。", "哎呀，出错了，抱歉抱歉。",
    "各位打得不错，不包括对面那个。", "相识便是缘分，少年，再来几盘可好。", "又欺负人，不和你们玩了。",
    "我先走了，不要忘了我们的明天之约。", "诶，这张三是你扔出来的吧。", "我会让你知道花儿为什么这样红。",
    "辛辛苦苦这么多年，一夜回到解放前，呜呜呜~",
]


def jobs():
    out = []
    card = os.path.join(A.SKIN, "CardSound")
    for name, text in card_voices().items():
        out.append((text, MALE, os.path.join(card, "MaleSound", name + ".mp3")))
        out.append((text, FEMALE, os.path.join(card, "FemaleSound", "female_" + name + ".mp3")))
    chat = os.path.join(A.SKIN, "chatsound")
    for i, text in enumerate(PHRASES):
        spoken = text.rstrip("~")
        out.append((spoken, MALE if i < 16 else FEMALE, os.path.join(chat, "%d.mp3" % i)))
        out.append((spoken, MALE_ALT if i < 16 else FEMALE_ALT,
                    os.path.join(chat, "group_%d" % HALL_VOICE_GROUP, "%d.mp3" % i)))
    return out


def main():
    def one(job):
        text, (voice, pitch, speed), path = job
        S.speak(text, voice, path, pitch, speed)

    with ThreadPoolExecutor(max_workers=6) as pool:
        list(pool.map(one, jobs()))


if __name__ == "__main__":
    main()
